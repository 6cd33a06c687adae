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

// A backend's mirror of one model object (a control, a form, a menu item, the tray icon).
// The model is authoritative: it tells the peer what changed; the peer turns what the user does
// into the model's User* input calls.
class ControlPeer {
public:
    virtual ~ControlPeer() = default;
    virtual void Update(Property property) = 0;
};

} // namespace vcl
