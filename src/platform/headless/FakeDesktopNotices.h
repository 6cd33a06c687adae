#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/os/DesktopNotices.h"
#include "platform/sysutils/Clock.h"

namespace headless {

// A desktop that keeps every notice it is given, with whether it has been withdrawn, and lets a
// test choose a notice's action as the user would. A test chooses it from an action queued in the
// loop, where the desktop's reply would arrive.
class FakeDesktopNotices : public os::DesktopNotices {
public:
    struct Shown {
        NoticeId id;
        os::UrgentNotice notice;
        bool withdrawn = false;
        sysutils::TDateTime shownAt = 0; // the wall clock then
    };

    NoticeId Show(const os::UrgentNotice& notice, std::function<void()> onAction) override;
    void Withdraw(NoticeId id) override;
    bool Reachable() const override { return reachable; }
    // Whether the fake desktop shows notices.
    bool reachable = true;

    const std::vector<Shown>& Notices() const { return shown_; }
    // The notices not withdrawn yet.
    std::vector<Shown> Open() const;
    // The user chooses the action of the last notice shown; false when there is none, or it has
    // been withdrawn.
    bool ChooseActionOfLast();
    // The same for its second action; false also when it has none.
    bool ChooseSecondActionOfLast();
    // And for its third.
    bool ChooseThirdActionOfLast();

private:
    std::vector<Shown> shown_;
    std::vector<std::function<void()>> actions_;
};

} // namespace headless
