#pragma once

#include "platform/os/Installed.h"

#include <cstdint>
#include <functional>
#include <string>

namespace os {

// What an urgent notice says: a short summary, the sentence, and what the user can ask of it
// (the label of its action, empty for a notice that only tells; and of a second and a third one
// beside it where the desktop draws them).
struct UrgentNotice {
    std::string summary;
    std::string body;
    std::string actionLabel;
    // A second action ("Odložit o 5 minut"); none when the label is empty. It runs as the first
    // one does, in the message loop, until the notice is withdrawn.
    std::string secondActionLabel = {};
    std::function<void()> onSecondAction = {};
    // A third action ("Zrušit alarm"), the same way.
    std::string thirdActionLabel = {};
    std::function<void()> onThirdAction = {};
};

// Notices the desktop shows beside the program's windows, where the user sees them even when a
// window cannot be seen (behind a full-screen one): freedesktop Notifications over the session
// bus on Linux, a toast or the tray icon's balloon on Windows.
// Does: shows a notice and takes it back; reports the user's choice of its action.
// Does not: wait for the desktop, report failures, or change anything where no notification
// service runs (the notice is then simply not seen).
// Found through Installed<DesktopNotices>(); with none installed the program shows no notice.
class DesktopNotices {
public:
    using InstalledSeam = DesktopNotices;
    using NoticeId = std::uint64_t;

    virtual ~DesktopNotices() = default;
    // Shows the notice. `onAction` runs in the message loop when the user chooses the notice's
    // action, until the notice is withdrawn. Returns the notice's id for Withdraw, never 0.
    virtual NoticeId Show(const UrgentNotice& notice, std::function<void()> onAction) = 0;
    // Takes the notice back from the desktop; an id withdrawn already, or that the desktop has
    // closed, is ignored.
    virtual void Withdraw(NoticeId id) = 0;
    // Whether the desktop shows notices now (a notification service runs), so that what must be
    // told is told some other way where it does not.
    virtual bool Reachable() const = 0;
};

// A notice for as long as this object lives: shown by the constructor (when notices are
// installed), withdrawn by the destructor.
class ScopedNotice {
public:
    ScopedNotice(const UrgentNotice& notice, std::function<void()> onAction);
    ~ScopedNotice();
    ScopedNotice(const ScopedNotice&) = delete;
    ScopedNotice& operator=(const ScopedNotice&) = delete;

private:
    DesktopNotices* notices_ = nullptr;
    DesktopNotices::NoticeId id_ = 0;
};

} // namespace os
