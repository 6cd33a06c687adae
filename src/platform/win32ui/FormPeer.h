#pragma once

#include <string>
#include <vector>

#include "platform/vcl/Form.h"
#include "platform/win32ui/WindowPeer.h"

namespace win32ui {

// A form's top-level window. Its client area is the model's client size; the system adds its own
// frame and caption around it. It is placed at the centre of the desktop's work area the first
// time it shows. The main form has the taskbar button; the other forms belong to the backend's
// hidden window, so they have none and stay up while the main form is minimized or in the tray.
// The close box asks the model (UserCloseBox) and never closes the window by itself; minimizing
// the main window is the application's minimize, and the system restoring it is its restore.
// In a modal wait every other form is disabled until the wait ends. When the Windows session
// ends, the main form closes as by its close box, so that the alarm and the colour are stored.
class FormPeer : public WindowPeer {
public:
    FormPeer(Win32Platform& platform, vcl::TForm& form);
    ~FormPeer() override;

    static void RegisterWindowClasses(Win32Platform& platform);

    vcl::TForm& Form() const { return static_cast<vcl::TForm&>(Control()); }
    int FormDpi() const { return dpi_; }

    // Shows the window, out of a minimized state, in front and active: what showing a form and
    // the tray's ShowMainForm ask for. Leaving the minimized state this way is not the system's
    // restore.
    void BringToFront();
    // Shows the window minimized to its taskbar button; not the user's minimize.
    void ShowMinimized();
    // The tooltip of a control on this form; an empty text removes it.
    void SetToolTip(HWND control, const std::string& text);
    HWND ToolTips() const { return toolTips_; }

protected:
    HWND CreateHandle(HWND parent) override;
    void UpdateOwn(vcl::Property property) override;
    void ApplyBounds() override;
    void ApplyVisible() override;
    void ApplyColour() override;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    LRESULT CallDefault(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool ShowsParentColour() const override { return false; }
    void FocusFromUser() override;

private:
    static LRESULT CALLBACK FormProc(HWND, UINT, WPARAM, LPARAM);
    DWORD Style() const;
    DWORD ExStyle() const;
    void ApplyBorder();
    void ApplyModality();
    // Another form's modal wait that this window came back during (a second start, the tray):
    // the waiting form stays in front of it, and it stays disabled until the wait ends.
    void StayBehindModalWait();
    void PaintBackground(HDC dc);
    void RescaleAll(vcl::TWinControl& container);

    int dpi_ = 96;
    bool placed_ = false;
    bool minimized_ = false;
    bool restoringByModel_ = false;
    HWND toolTips_ = nullptr;
    std::vector<HWND> disabledByModal_;
};

// The dots per inch of a window's screen, where the system can say (Windows 10 on); else the
// screen's.
int WindowDpi(HWND window);

} // namespace win32ui
