#include "platform/win32ui/TrayBalloons.h"

#include "platform/win32ui/TrayPeer.h"
#include "platform/win32ui/WideText.h"

namespace win32ui {

os::DesktopNotices::NoticeId TrayBalloons::Show(const os::UrgentNotice& notice, std::function<void()> onAction)
{
    const NoticeId id = ++lastId_;
    if (!tray_)
        return id;
    showing_ = id;
    action_ = std::move(onAction);
    tray_->onBalloonClick = [this] {
        if (action_) {
            const std::function<void()> action = action_;
            action();
        }
    };
    tray_->ShowBalloon(Widen(notice.summary), Widen(notice.body));
    return id;
}

void TrayBalloons::Withdraw(NoticeId id)
{
    if (id == 0 || id != showing_)
        return;
    showing_ = 0;
    action_ = nullptr;
    if (tray_)
        tray_->HideBalloon();
}

void TrayBalloons::SetTray(TrayPeer* tray)
{
    if (tray_ && tray_ != tray)
        tray_->onBalloonClick = nullptr;
    tray_ = tray;
    if (!tray_) {
        showing_ = 0;
        action_ = nullptr;
    }
}

} // namespace win32ui
