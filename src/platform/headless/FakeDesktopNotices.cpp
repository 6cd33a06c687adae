#include "platform/headless/FakeDesktopNotices.h"

namespace headless {

os::DesktopNotices::NoticeId FakeDesktopNotices::Show(const os::UrgentNotice& notice, std::function<void()> onAction)
{
    shown_.push_back({shown_.size() + 1, notice, false, sysutils::Now()});
    actions_.push_back(std::move(onAction));
    return shown_.back().id;
}

void FakeDesktopNotices::Withdraw(NoticeId id)
{
    if (id == 0 || id > shown_.size())
        return;
    shown_[id - 1].withdrawn = true;
    shown_[id - 1].notice.onSecondAction = nullptr;
    shown_[id - 1].notice.onThirdAction = nullptr;
    actions_[id - 1] = nullptr;
}

std::vector<FakeDesktopNotices::Shown> FakeDesktopNotices::Open() const
{
    std::vector<Shown> open;
    for (const Shown& shown : shown_)
        if (!shown.withdrawn)
            open.push_back(shown);
    return open;
}

bool FakeDesktopNotices::ChooseActionOfLast()
{
    if (shown_.empty() || shown_.back().withdrawn || !actions_.back())
        return false;
    std::function<void()> action = actions_.back();
    action();
    return true;
}

bool FakeDesktopNotices::ChooseSecondActionOfLast()
{
    if (shown_.empty() || shown_.back().withdrawn || !shown_.back().notice.onSecondAction)
        return false;
    std::function<void()> action = shown_.back().notice.onSecondAction;
    action();
    return true;
}

bool FakeDesktopNotices::ChooseThirdActionOfLast()
{
    if (shown_.empty() || shown_.back().withdrawn || !shown_.back().notice.onThirdAction)
        return false;
    std::function<void()> action = shown_.back().notice.onThirdAction;
    action();
    return true;
}

} // namespace headless
