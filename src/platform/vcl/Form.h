#pragma once

#include <functional>
#include <vector>

#include "platform/vcl/Control.h"

namespace vcl {

enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrYes = 6, mrNo = 7 };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TComponent* sender, TCloseAction& action)>;

// How a shown form sits on the desktop: in its place, or minimized to its taskbar button.
enum class TWindowState { wsNormal, wsMinimized };

enum class FormBorder {
    Single,   // fixed size, system menu and minimise box
    Dialog,   // fixed size, a close box only
};

// A top-level window. Closing it hides it, except the main form, whose close ends the application.
// Its outer size includes a frame of FrameWidth on each side and a caption bar, as on the desktop
// the program was designed for; the client size is what the controls are laid out in.
class TForm : public TWinControl {
public:
    static constexpr int FrameWidth = 3;
    static constexpr int CaptionHeight = 19;

    explicit TForm(TComponent* owner);
    ~TForm() override;

    FormBorder Border() const { return border_; }
    void SetBorder(FormBorder border) { border_ = border; }

    int ClientWidth() const { return Width() - 2 * FrameWidth; }
    int ClientHeight() const { return Height() - 2 * FrameWidth - CaptionHeight; }
    void SetClientSize(int width, int height);

    // Shows the form (raising OnShow when it was hidden) and brings it to the front, out of a
    // minimized state.
    void Show();
    // Shows the form minimized to its taskbar button (raising OnShow when it was hidden).
    void ShowMinimized();
    // Showing a form for the first time gives it and its controls their peers first.
    void SetVisible(bool visible) override;
    void Hide();
    TWindowState WindowState() const { return windowState_; }
    // Shows the form and waits in a nested message loop until ModalResult is set, the form is
    // hidden (the wait then ends without a result) or the application ends.
    int ShowModal();
    // Runs OnClose; then the main form ends the application and any other form hides.
    // In a modal wait it only sets ModalResult to mrCancel.
    void Close();

    bool InModalWait() const { return modalDepth_ > 0; }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }

    TWinControl* ActiveControl() const { return activeControl_; }
    // Moves the focus; the control losing it gets OnExit first.
    void FocusControl(TWinControl* control, FocusCause cause = FocusCause::Program);
    // The next control in the focus order after `from` that can take the focus (wrapping).
    TWinControl* FindNextControl(TWinControl* from, bool forward = true);
    void SelectNext(TWinControl* from, bool forward = true);

    TWinControl* DefaultButton() const { return defaultButton_; }
    void SetDefaultButton(TWinControl* button) { defaultButton_ = button; }

    TNotifyEvent OnShow;
    // The shown form has been hidden (closed, hidden to the tray, or its wait ended).
    TNotifyEvent OnHide;
    TCloseEvent OnClose;

    // What the user does to the window itself.
    void UserCloseBox();
    void UserMinimize();
    // Tab (forward) or Shift+Tab from `from` (the focused control when it is the form itself or
    // nullptr): the next control in the focus order takes the focus, a field with its whole text
    // selected.
    void UserTab(TWinControl* from, bool forward);
    // The system brought the minimized form back (its taskbar button): for the main form the
    // application's restore.
    void UserRestore();

private:
    // Peers for the form and every control on it that has none, in the order Loaded would have
    // made them (owner first, then its components as they were made).
    void MakePeers();
    void CollectFocusOrder(TWinControl& parent, std::vector<TWinControl*>& order);
    void ShowIn(TWindowState state);

    FormBorder border_ = FormBorder::Single;
    TWindowState windowState_ = TWindowState::wsNormal;
    int modalDepth_ = 0;
    int modalResult_ = mrNone;
    TWinControl* activeControl_ = nullptr;
    TWinControl* defaultButton_ = nullptr;
};

} // namespace vcl
