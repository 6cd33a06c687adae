#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Component.h"
#include "platform/vcl/ControlPeer.h"
#include "platform/vcl/Graphics.h"

namespace vcl {

class TForm;
class TWinControl;

using TNotifyEvent = std::function<void(TComponent* sender)>;
// Key is the typed character; setting it to 0 swallows it.
using TKeyPressEvent = std::function<void(TComponent* sender, char& key)>;

// How a control came by the focus. A field selects its whole text unless it was pointed at: a
// click places the caret where it was clicked.
enum class FocusCause {
    Program,   // SetFocus, the window's first focus, Enter's move
    Keyboard,  // Tab, Shift+Tab, a shortcut
    Pointer,   // a mouse click
};

enum class ControlKind {
    Form, Label, Edit, Memo, ComboBox, CheckBox, Button, GroupBox, Bevel, ListBox, UpDown,
};

// A visible thing with a place on its parent. Labels and bevels are plain controls; anything that
// can hold the focus or other controls is a TWinControl.
class TControl : public TComponent {
public:
    TControl(TComponent* owner, ControlKind kind);
    ~TControl() override;

    ControlKind Kind() const { return kind_; }

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);
    // The form this control sits on (itself for a form).
    TForm* ParentForm();

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
    void SetTop(int top) { SetBounds(left_, top, width_, height_); }
    virtual void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int height) { SetBounds(left_, top_, width_, height); }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    // Visible and enabled, and so are all its parents.
    bool Showing() const;
    bool EnabledInTree() const;

    TColor Colour() const { return colour_; }
    void SetColour(TColor colour);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);

    // What a screen reader says: the name is what a sighted user reads for the control (a
    // button's or check box's caption, the label that stands before a field or list, else the
    // hint, else the caption); the description is the hint.
    std::string AccessibleName() const;
    std::string AccessibleDescription() const;
    // A name of its own, where the caption alone would not tell two controls apart.
    void SetAccessibleName(const std::string& name);

    // The label that stands before this control and names it (a label's FocusControl), and for a
    // label the control it names.
    TControl* LabelledBy() const { return labelledBy_; }
    TControl* LabelFor() const { return labelFor_; }

    ControlPeer* Peer() const { return peer_.get(); }
    // A control on a hidden form gets its peer when the form is first shown (TForm::MakePeers):
    // the model is whole from the start, the backend's widgets exist only once they are seen.
    void Loaded() override;
    // Asks the backend for the peer, unless there is one already.
    void MakePeer();

    // Tells the peer, if any, that a property changed.
    void Changed(Property property);

protected:
    // Makes `label` the one that names `control` (nullptr: none), undoing an earlier pairing of either.
    static void PairLabel(TControl& label, TControl* control);

private:
    ControlKind kind_;
    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::string caption_;
    std::string hint_;
    bool enabled_ = true;
    bool visible_ = true;
    TColor colour_ = clBtnFace;
    TFont font_;
    std::string accessibleName_;
    TControl* labelledBy_ = nullptr;
    TControl* labelFor_ = nullptr;
    std::unique_ptr<ControlPeer> peer_;
};

// A control that can hold the focus and contain other controls.
class TWinControl : public TControl {
public:
    using TControl::TControl;

    const std::vector<TControl*>& Controls() const { return controls_; }

    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order) { tabOrder_ = order; }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool stop) { tabStop_ = stop; }

    bool Focused();
    bool CanFocus() const { return Showing() && EnabledInTree(); }
    // Moves the focus here; the control that had it gets its OnExit first.
    void SetFocus(FocusCause cause = FocusCause::Program);

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyPressEvent OnKeyPress;

    // What the user does. A backend's peer calls these, and so do the tests on the headless
    // backend; each is one user event, and a failure leaving it goes to the default report.
    // A click into the control, or the focus given in another way the user chose.
    void UserFocus(FocusCause cause = FocusCause::Pointer);
    void UserKeyPress(char key);

    // A push button's press; other controls have none.
    virtual bool IsPushButton() const { return false; }
    virtual void Click() {}

protected:
    // A character that the handlers let through; each control does with it what it does.
    virtual void DefaultKeyPress(char) {}
    // The focus has just arrived, after the control that lost it had its OnExit and before
    // this one's OnEnter.
    virtual void FocusArrived(FocusCause) {}

private:
    friend class TControl;
    friend class TForm;
    std::vector<TControl*> controls_;
    int tabOrder_ = 0;
    bool tabStop_ = true;
};

} // namespace vcl
