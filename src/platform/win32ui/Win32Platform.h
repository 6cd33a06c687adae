#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/sysutils/Clock.h"
#include "platform/tray/CoolTrayIcon.h"
#include "platform/vcl/WidgetSet.h"
#include "platform/win32ui/Accessibility.h"
#include "platform/win32ui/GdiCache.h"
#include "platform/win32ui/ToastNotices.h"
#include "platform/win32ui/TrayBalloons.h"
#include "platform/win32ui/WinApi.h"

namespace win32ui {

// The native Windows backend, installed for as long as it lives: the real clocks, the message
// loop (GetMessageW/DispatchMessageW; a modal wait is a nested loop) and its SetTimer timers, the
// common controls, the system's message box and file dialog, the tray icon, and toasts for the
// desktop's notices (os::DesktopNotices), or the tray icon's balloons where toasts cannot be made.
// A timer's tick is dispatched from the loop like any message, so it keeps arriving inside every
// nested loop, the system's own ones too (MessageBoxW, the file dialog, a popup menu): a tick
// whose handler waits in a box is re-entered by the next one, which the program relies on.
// Does not: play sound, talk to the registry or ask for power actions; those stand apart.
class Win32Platform : public sysutils::Clock, public vcl::EventLoop, public vcl::WidgetSet, public tray::TrayHost {
public:
    explicit Win32Platform(HINSTANCE instance = nullptr);
    ~Win32Platform() override;
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    HINSTANCE Instance() const { return instance_; }
    GdiCache& Gdi() { return gdi_; }
    Accessibility& Access() { return access_; }
    // A hidden window that holds controls whose parent has no window yet.
    HWND ParkingWindow() const { return hidden_; }
    int NextControlId() { return ++lastControlId_; }
    // The program's icon from its resources (id 1) at the size asked for; a stock icon without one.
    HICON ProgramIcon(int size) const;
    // The notices shown as the tray icon's balloons, and the toasts in front of them.
    TrayBalloons& Balloons() { return balloons_; }
    ToastNotices& Toasts() { return toasts_; }
    // How deep the loop runs now: 1 in the main loop, more inside modal waits.
    int LoopDepth() const { return loopDepth_; }

    // sysutils::Clock
    sysutils::TDateTime LocalNow() override;
    sysutils::MonotonicInstant MonotonicNow() override;
    sysutils::ElapsedInstant ElapsedNow() override;

    // vcl::EventLoop
    void StartTimer(vcl::TTimer& timer, std::chrono::milliseconds first) override;
    void RescheduleTimer(vcl::TTimer& timer, std::optional<std::chrono::milliseconds> next) override;
    void StopTimer(vcl::TTimer& timer) override;
    void RunUntil(const std::function<bool()>& done) override;

    // vcl::WidgetSet
    std::unique_ptr<vcl::ControlPeer> CreatePeer(vcl::TControl& control) override;
    std::unique_ptr<vcl::ControlPeer> CreateMenuItemPeer(vcl::TMenuItem& item) override;
    int TextWidth(const vcl::TFont& font, const std::string& text) override;
    int MessageBox(vcl::TForm* owner, const std::string& text, const std::string& caption, unsigned flags) override;
    bool ExecuteOpenDialog(vcl::TOpenDialog& dialog) override;

    // tray::TrayHost
    std::unique_ptr<vcl::ControlPeer> CreateTrayPeer(tray::TCoolTrayIcon& icon) override;
    // The shell's notification area is always there; when the taskbar restarts the icon is
    // added again (TaskbarCreated).
    bool TrayAvailable() override { return true; }

private:
    static LRESULT CALLBACK HiddenProc(HWND, UINT, WPARAM, LPARAM);
    void Tick(UINT_PTR id);

    HINSTANCE instance_;
    Accessibility access_;
    GdiCache gdi_;
    TrayBalloons balloons_;
    ToastNotices toasts_{balloons_, SystemWinRtCalls(), ProgramAppUserModelId};
    HWND hidden_ = nullptr;
    int lastControlId_ = 100;
    int loopDepth_ = 0;
    UINT_PTR lastTimerId_ = 0;
    std::unordered_map<vcl::TTimer*, UINT_PTR> timerIds_;
    std::unordered_map<UINT_PTR, vcl::TTimer*> timers_;
};

// The local time of a SYSTEMTIME as a TDateTime: days since 30.12.1899 plus the day's fraction.
sysutils::TDateTime ToDateTime(const SYSTEMTIME& local);

} // namespace win32ui
