#pragma once

#include <optional>
#include <string>

#include "app/AlarmRecord.h"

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

// Keeps the system's holds in step with the safeguards wanted, through the system layer's seams
// (the sleep inhibitor, the wake timer, the start at login) as installed; asks the system only
// when something changes. Ending lets go of the sleep inhibitor and the wake timer, which serve
// only a running program; the start at login stays as the saved alarm wants it.
class AlarmSafeguards {
public:
    AlarmSafeguards() = default;
    ~AlarmSafeguards() { End(); }
    AlarmSafeguards(const AlarmSafeguards&) = delete;
    AlarmSafeguards& operator=(const AlarmSafeguards&) = delete;

    void Follow(const Safeguards& wanted);
    // The program ends.
    void End();

private:
    std::string heldReason_;
    // What the wake timer was last set to; unknown at first, when an earlier run may have left one.
    std::optional<std::optional<TDateTime>> wakeAt_;
    std::optional<bool> startAtLogin_;
};

} // namespace tavenor
