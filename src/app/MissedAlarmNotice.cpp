#include "app/MissedAlarmNotice.h"

#include "platform/os/DesktopNotices.h"

namespace tavenor {

void TellMissedAlarm(const std::string& text,
                     const std::function<void(const std::string& text, const std::string& caption)>& showBox)
{
    if (os::DesktopNotices* notices = os::Installed<os::DesktopNotices>(); notices && notices->Reachable()) {
        // It only tells: no action, and it stays until the user closes it.
        notices->Show({MissedAlarmCaption, text, ""}, nullptr);
        return;
    }
    showBox(text, MissedAlarmCaption);
}

} // namespace tavenor
