#pragma once

#include <functional>

#include "platform/os/DesktopNotices.h"

namespace win32ui {

class TrayPeer;

// Urgent notices as the balloon of the program's tray icon (NIF_INFO): the summary as its title,
// the body as its text; a click on the balloon runs the notice's action. One balloon at a time:
// a newer notice replaces the one before, and withdrawing an older one leaves the newer be.
// Does not: show anything while the program has no tray icon.
class TrayBalloons : public os::DesktopNotices {
public:
    NoticeId Show(const os::UrgentNotice& notice, std::function<void()> onAction) override;
    void Withdraw(NoticeId id) override;
    // While the program has its tray icon.
    bool Reachable() const override { return tray_ != nullptr; }

    // The icon the balloons belong to (the tray peer tells when it comes and goes).
    void SetTray(TrayPeer* tray);

private:
    TrayPeer* tray_ = nullptr;
    NoticeId lastId_ = 0;
    NoticeId showing_ = 0;
    std::function<void()> action_;
};

} // namespace win32ui
