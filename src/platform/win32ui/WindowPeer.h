#pragma once

#include "platform/vcl/Control.h"
#include "platform/vcl/ControlPeer.h"
#include "platform/win32ui/WinApi.h"

namespace win32ui {

class FormPeer;
class Win32Platform;

// The Win32 mirror of one control: a native window kept in step with the model.
// Does: bounds (in the model's pixels, scaled to the form's dots per inch), caption, hint as a
// tooltip, enabled, visible, colour, font and focus, both ways where the user can change them;
// Tab and Enter by the model's rules. Each kind of control adds its own window class, properties
// and input in a subclass. A container (a form, a group box) hands the commands, notifications
// and colour questions of its children to the children's peers.
// Does not: decide anything. Whatever the user does becomes one of the model's User* calls, and
// the window then shows what the model holds.
class WindowPeer : public vcl::ControlPeer {
public:
    WindowPeer(Win32Platform& platform, vcl::TControl& control);
    ~WindowPeer() override;
    WindowPeer(const WindowPeer&) = delete;
    WindowPeer& operator=(const WindowPeer&) = delete;

    vcl::TControl& Control() const { return control_; }
    HWND Handle() const { return handle_; }

    // Makes the window inside its parent's window (or parked, until the parent has one), takes in
    // the windows of children that got their peers first, and shows every property. Called once,
    // right after construction.
    void Attach();
    void Update(vcl::Property property) override;

    // What a container passes on to the child a message concerns.
    virtual bool OnCommand(WORD) { return false; }
    virtual bool OnNotify(const NMHDR&, LRESULT&) { return false; }
    virtual HBRUSH OnControlColour(HDC dc);

    // The dots per inch the control is drawn at: its form's.
    int Dpi() const;
    // Bounds and font again, after the form moved to a screen of another density.
    void Rescale();
    FormPeer* Form() const;

    // The one entry of every message to the window.
    LRESULT Receive(UINT message, WPARAM wParam, LPARAM lParam);
    // Gives the window the focus when the model's focus is on its control and its form is the
    // active window.
    void ApplyFocus();

protected:
    // The kind's window, a child of parent.
    virtual HWND CreateHandle(HWND parent) = 0;
    virtual void UpdateOwn(vcl::Property) {}
    virtual void ApplyBounds();
    virtual void ApplyVisible();
    virtual void ApplyColour();
    // The kind's own handling of a message; true when it is handled and result is set.
    virtual bool HandleMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
    // A key going down or a character typed in the window; true when eaten.
    virtual bool HandleKeyDown(WPARAM key);
    virtual bool HandleChar(wchar_t character);
    // Whatever the kind's window does with a message by itself.
    virtual LRESULT CallDefault(UINT message, WPARAM wParam, LPARAM lParam);
    // Called when the window gained the focus from the user or the system.
    virtual void FocusFromUser();

    // A child window of the class, with this peer behind every message it gets.
    HWND MakeChild(const wchar_t* className, DWORD style, DWORD exStyle, HWND parent);
    // Registers a window made otherwise (a form) as this peer's.
    void Adopt(HWND handle);

    vcl::TWinControl* WinControl() const;
    // Moves the model's focus to the next control in its focus order, as Tab does.
    void MoveFocusByTab(bool forward);
    // The colour behind the control's text: its own, or for a control that shows its parent's
    // colour while it has the default one, the nearest parent's that was set (the form's).
    vcl::TColor BackgroundColour() const;
    virtual bool ShowsParentColour() const { return true; }

    Win32Platform& platform_;
    // Set while the peer writes the model's values into the window, so that the window's own
    // change notices are not taken for the user's.
    bool updating_ = false;

private:
    static LRESULT CALLBACK ChildProc(HWND, UINT, WPARAM, LPARAM);
    bool PassToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    HWND ParentHandle() const;
    void TakeInChildren();
    void ApplyFont();
    void ApplyHint();

    vcl::TControl& control_;
    HWND handle_ = nullptr;
    // The control class's own procedure, which ours stands in front of (nullptr: not ours).
    WNDPROC original_ = nullptr;
    bool applyingFocus_ = false;
};

// The peer of a control or of a window, or nullptr when it has none.
WindowPeer* PeerOf(const vcl::TControl& control);
WindowPeer* PeerOfHandle(HWND handle);
HWND HandleOf(const vcl::TControl& control);

} // namespace win32ui
