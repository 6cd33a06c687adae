#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/tray/CoolTrayIcon.h"
#include "platform/vcl/ControlPeer.h"
#include "platform/win32ui/WinApi.h"

namespace win32ui {

class Win32Platform;

// The program's icon in the notification area (Shell_NotifyIconW), from a hidden window of its
// own. The tip is the model's, cut to 63 UTF-16 units as the shell's old limit has it, never
// between the two halves of a character. The right button opens the model's popup menu
// (TrackPopupMenu), built afresh each time from the visible items with their pictures; the left
// button and a double click do nothing. When Explorer starts again (TaskbarCreated) the icon
// goes back into the new tray. The icon's balloon (NIF_INFO) carries the program's urgent notices;
// a click on it runs onBalloonClick.
class TrayPeer : public vcl::ControlPeer {
public:
    // The message the shell sends to the tray window about the icon.
    static constexpr UINT CallbackMessage = WM_APP + 1;

    TrayPeer(Win32Platform& platform, tray::TCoolTrayIcon& icon);
    ~TrayPeer() override;
    TrayPeer(const TrayPeer&) = delete;
    TrayPeer& operator=(const TrayPeer&) = delete;

    void Update(vcl::Property property) override;

    HWND Window() const { return window_; }
    // Whether the shell took the icon the last time it was added.
    bool InTray() const { return inTray_; }
    // The tip as last given to the shell.
    const std::wstring& ShownTip() const { return tip_; }
    // How many times the icon was put into a tray.
    int Additions() const { return additions_; }

    // Shows the balloon over the icon, with the warning icon; whether the shell took it. A new
    // balloon replaces the one before.
    bool ShowBalloon(const std::wstring& title, const std::wstring& text);
    // Takes the balloon away, if one is showing.
    void HideBalloon();
    // The balloon's texts as last given to the shell; empty when none is showing.
    const std::wstring& BalloonTitle() const { return balloonTitle_; }
    const std::wstring& BalloonText() const { return balloonText_; }
    // Whether the shell took the last balloon.
    bool BalloonTaken() const { return balloonTaken_; }
    std::function<void()> onBalloonClick;

    // The popup menu as it would open now; commands receives the item of each command id
    // (id n is commands[n - 1]). The caller destroys the menu.
    HMENU BuildMenu(std::vector<vcl::TMenuItem*>& commands) const;
    // Opens the menu at the point (screen coordinates) and runs the item chosen.
    void ShowMenu(POINT at);

private:
    static LRESULT CALLBACK TrayProc(HWND, UINT, WPARAM, LPARAM);
    NOTIFYICONDATAW IconData(UINT flags) const;
    void Add();

    Win32Platform& platform_;
    tray::TCoolTrayIcon& model_;
    HWND window_ = nullptr;
    UINT taskbarCreated_ = 0;
    bool inTray_ = false;
    int additions_ = 0;
    std::wstring tip_;
    std::wstring balloonTitle_;
    std::wstring balloonText_;
    bool balloonTaken_ = false;
};

} // namespace win32ui
