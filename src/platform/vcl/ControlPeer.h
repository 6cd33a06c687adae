#pragma once

namespace vcl {

// What changed on a model object; a peer reads the new value from the model.
enum class Property {
    Bounds,
    Caption,
    Text,
    Hint,
    Enabled,
    Visible,
    Colour,
    Font,
    Items,
    ItemIndex,
    Checked,
    Glyph,
    Focus,
    Selection,
    Range,
    Position,
    Modal,
    ZOrder,   // a form is brought to the front
    WindowState, // a form is minimized
};

// The properties a new peer is given, in this order, when it attaches to its control: what the
// widget is made of, then where it is, what it holds and its state, and last whether it is shown
// and has the focus. One list for every backend, so that they do not drift apart.
inline constexpr Property AttachOrder[] = {
    Property::Font,      Property::Colour,   Property::Bounds,   Property::Caption, Property::Text,
    Property::Hint,      Property::Enabled,  Property::Items,    Property::ItemIndex, Property::Checked,
    Property::Glyph,     Property::Range,    Property::Position, Property::Selection, Property::Modal,
    Property::Visible,   Property::Focus,
};

// A backend's mirror of one model object (a control, a form, a menu item, the tray icon).
// The model is authoritative: it tells the peer what changed; the peer turns what the user does
// into the model's User* input calls.
class ControlPeer {
public:
    virtual ~ControlPeer() = default;
    virtual void Update(Property property) = 0;
};

} // namespace vcl
