#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/AlarmRecord.h"
#include "platform/os/WakeTimer.h"

namespace tavenor {

// What the system is asked to do for the one alarm, so that nothing outside the program loses it.
struct Safeguards {
    // Why sleep is held off; empty: it is not. Held while a log-off, restart or power-off waits:
    // an idle sleep would keep it from happening. Not for standby or hibernation, which are sleeps
    // themselves, nor for a notice.
    std::string sleepReason;
    // When a sleeping computer is to wake for an alarm clock ("budík"): at its warning, or at the
    // alarm without one. Not for the sleeps (standby, hibernation), nor for a kitchen timer.
    std::optional<TDateTime> wakeAt;
    std::string wakeDescription;
    // The alarm the wake is for: a user told that it cannot be set is told once per alarm.
    TDateTime wakeFor = 0;
    // Whether the program starts at the next login: while the saved alarm is pending, so that the
    // next start restores it.
    bool startAtLogin = false;

    bool operator==(const Safeguards&) const = default;
};

// The safeguards an alarm needs at `now`: `cancelled` as in the main window's Tag (an alarm
// cancelled in its warning still counts as armed, but will never fire); `savedAlarmPending`
// whether the user's key holds an alarm whose instant lies ahead. A warning whose instant has
// already passed (a restore shortly before the alarm) wakes for the alarm instead.
Safeguards SafeguardsFor(const AlarmRecord& record, int cancelled, bool savedAlarmPending, TDateTime now);

// Whether a refused wake is told, and why: the word the running program hands a script, or
// nothing while there is nothing to tell (no wake wanted, or the system has not answered yet).
const char* WakeStatusWord(os::WakeStatus status);
// The line of --stav for a word of WakeStatusWord ("Probuzení: nastaveno"); empty for a word
// it does not know.
std::string WakeStatusLine(const std::string& word);

// Keeps the system's holds in step with the safeguards wanted, through the system layer's seams
// (the sleep inhibitor, the wake timer, the start at login) as installed; asks the system only
// when something changes, and never waits for it (the seams answer at once). Ending lets go of
// the sleep inhibitor and the wake timer, which serve only a running program; the start at login
// stays as the saved alarm wants it.
// A wake the system cannot set for an alarm is told once, in a desktop notice: the alarm stands,
// but the computer must stay awake for it. The notice goes when the alarm does.
class AlarmSafeguards {
public:
    AlarmSafeguards() = default;
    ~AlarmSafeguards();
    AlarmSafeguards(const AlarmSafeguards&) = delete;
    AlarmSafeguards& operator=(const AlarmSafeguards&) = delete;

    void Follow(const Safeguards& wanted);
    // The program ends.
    void End();

private:
    void WakeStatusChanged();
    void WithdrawWakeNotice();

    os::WakeTimer* listenedTimer_ = nullptr;
    TDateTime wakeFor_ = 0;
    std::optional<TDateTime> toldFor_; // the alarm whose refused wake the user was told of
    std::uint64_t wakeNotice_ = 0;
    std::string heldReason_;
    // What the wake timer was last set to; unknown at first, when an earlier run may have left one.
    std::optional<std::optional<TDateTime>> wakeAt_;
    std::optional<bool> startAtLogin_;
    std::optional<os::WakeStatus> loggedStatus_; // the wake's status as the log last told it
};

} // namespace tavenor
