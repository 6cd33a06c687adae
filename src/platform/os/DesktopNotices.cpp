#include "platform/os/DesktopNotices.h"

#include "platform/os/DiagnosticLog.h"

namespace os {

ScopedNotice::ScopedNotice(const UrgentNotice& notice, std::function<void()> onAction)
    : notices_(Installed<DesktopNotices>())
{
    if (notices_)
        id_ = notices_->Show(notice, std::move(onAction));
    Log("notice", !notices_ ? "none: no notices here" : id_ != 0 ? "shown, id " + std::to_string(id_) : "not shown");
}

ScopedNotice::~ScopedNotice()
{
    if (notices_ && id_ != 0) {
        Log("notice", "withdrawn, id " + std::to_string(id_));
        notices_->Withdraw(id_);
    }
}

} // namespace os
