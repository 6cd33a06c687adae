/*
 * Holds the state that controls share and passes changes on to the backend's peer. Property
 * setters such as SetCaption follow one pattern: an equal value returns at once, otherwise the
 * field is stored first and Changed runs after it, because the peer reads the new value from the
 * model. Peers come late, through Loaded or MakePeer, so the model works without one. User input
 * enters through the User methods, which wrap it in Dispatch and then use the same focus and click
 * methods as the program.
 */
#include "platform/vcl/Control.h"

#include <algorithm>

#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/WidgetSet.h"

namespace vcl {

TControl::TControl(TComponent* owner, ControlKind kind) : TComponent(owner), kind_(kind) {}

TControl::~TControl()
{
    // The peer goes first, while the control it mirrors still has its label links and parent.
    peer_.reset();
    if (labelledBy_)
        labelledBy_->labelFor_ = nullptr;
    if (labelFor_)
        labelFor_->labelledBy_ = nullptr;
    SetParent(nullptr);
}

std::string TControl::AccessibleName() const
{
    if (!accessibleName_.empty())
        return accessibleName_;
    switch (kind_) {
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::Label:
    case ControlKind::GroupBox:
    case ControlKind::Form:
        return caption_.empty() ? hint_ : caption_;
    default:
        if (labelledBy_ && !labelledBy_->Caption().empty())
            return labelledBy_->Caption();
        return hint_.empty() ? caption_ : hint_;
    }
}

std::string TControl::AccessibleDescription() const
{
    return hint_;
}

void TControl::SetAccessibleName(const std::string& name)
{
    if (name == accessibleName_)
        return;
    accessibleName_ = name;
    Changed(Property::Hint);
}

void TControl::PairLabel(TControl& label, TControl* control)
{
    if (label.labelFor_ == control)
        return;
    // Old partners on both sides are released before the new link is made, so the pairing stays
    // one to one. With A naming X and B naming Y, PairLabel(A, Y) leaves X and B unpaired and
    // links A with Y.
    if (TControl* old = label.labelFor_) {
        old->labelledBy_ = nullptr;
        old->Changed(Property::Hint);
    }
    if (control && control->labelledBy_)
        control->labelledBy_->labelFor_ = nullptr;
    label.labelFor_ = control;
    if (control) {
        control->labelledBy_ = &label;
        control->Changed(Property::Hint);
    }
    label.Changed(Property::Hint);
}

void TControl::SetParent(TWinControl* parent)
{
    // Returning here keeps the control's place among its siblings and a font of its own, which the
    // code below would replace.
    if (parent_ == parent)
        return;
    if (parent_) {
        auto& siblings = parent_->controls_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) {
        parent_->controls_.push_back(this);
        // Controls take their parent's font, as designed forms do.
        font_ = parent_->Font();
    }
}

TForm* TControl::ParentForm()
{
    TControl* control = this;
    while (control->parent_)
        control = control->parent_;
    // The topmost ancestor need not be a form while controls are still being put together, so its
    // kind is checked before the cast.
    return control->kind_ == ControlKind::Form ? static_cast<TForm*>(control) : nullptr;
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    // All four values are stored before the single notification, so the peer never reads a
    // half-moved rectangle.
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Changed(Property::Bounds);
}

void TControl::SetCaption(const std::string& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    Changed(Property::Caption);
    if (labelFor_)
        labelFor_->Changed(Property::Hint); // its name is this caption
}

void TControl::SetHint(const std::string& hint)
{
    if (hint == hint_)
        return;
    hint_ = hint;
    Changed(Property::Hint);
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Changed(Property::Enabled);
}

void TControl::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    Changed(Property::Visible);
}

bool TControl::Showing() const
{
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_)
            return false;
    return true;
}

bool TControl::EnabledInTree() const
{
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->enabled_)
            return false;
    return true;
}

void TControl::SetColour(TColor colour)
{
    if (colour == colour_)
        return;
    colour_ = colour;
    Changed(Property::Colour);
}

void TControl::SetFont(const TFont& font)
{
    if (font == font_)
        return;
    font_ = font;
    Changed(Property::Font);
}

void TControl::Loaded()
{
    const TForm* form = ParentForm();
    // Without a form there is no first showing to wait for, so the peer is made at once.
    if (!form || form->Visible())
        MakePeer();
    TComponent::Loaded();
}

void TControl::MakePeer()
{
    if (!peer_)
        peer_ = CurrentWidgetSet().CreatePeer(*this);
}

void TControl::Changed(Property property)
{
    // Without a peer the change simply stays in the model.
    if (peer_)
        peer_->Update(property);
}

bool TWinControl::Focused()
{
    TForm* form = ParentForm();
    return form && form->ActiveControl() == this;
}

void TWinControl::SetFocus(FocusCause cause)
{
    if (TForm* form = ParentForm())
        form->FocusControl(this, cause);
}

void TWinControl::UserFocus(FocusCause cause)
{
    Dispatch([this, cause] { SetFocus(cause); });
}

void TWinControl::UserKeyPress(char key)
{
    Dispatch([this, key] {
        // Enter presses a focused push button, or else the form's default button, before any
        // key handler could see the character.
        if (key == '\r') {
            if (IsPushButton()) {
                Click();
                return;
            }
            TForm* form = ParentForm();
            // A default button that is hidden or disabled is passed over, and Enter goes on to
            // OnKeyPress like another character.
            if (TWinControl* button = form ? form->DefaultButton() : nullptr; button && button->CanFocus()) {
                button->Click();
                return;
            }
        }
        // The handler may rewrite this copy: if it turns 'a' into 'A', DefaultKeyPress receives
        // 'A'.
        char typed = key;
        if (OnKeyPress)
            OnKeyPress(this, typed);
        if (typed != 0)
            DefaultKeyPress(typed);
    });
}

} // namespace vcl
