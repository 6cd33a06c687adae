#include "platform/os/DesktopNotices.h"

namespace os {

namespace {

// Installed by the backend; not owned.
DesktopNotices* installedNotices = nullptr;

} // namespace

void InstallDesktopNotices(DesktopNotices* notices)
{
    installedNotices = notices;
}

DesktopNotices* CurrentDesktopNotices()
{
    return installedNotices;
}

ScopedNotice::ScopedNotice(const UrgentNotice& notice, std::function<void()> onAction)
    : notices_(installedNotices)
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
