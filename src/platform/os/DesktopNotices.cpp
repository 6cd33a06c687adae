#include "platform/os/DesktopNotices.h"

namespace os {

ScopedNotice::ScopedNotice(const UrgentNotice& notice, std::function<void()> onAction)
    : notices_(Installed<DesktopNotices>())
{
    if (notices_)
        id_ = notices_->Show(notice, std::move(onAction));
}

ScopedNotice::~ScopedNotice()
{
    if (notices_ && id_ != 0)
        notices_->Withdraw(id_);
}

} // namespace os
