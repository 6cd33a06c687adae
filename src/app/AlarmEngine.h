#pragma once

#include <functional>

#include "app/AlarmChanges.h"
#include "app/AlarmHost.h"
#include "app/AlarmRecord.h"
#include "app/Arming.h"
#include "app/Postpone.h"
#include "app/WallClockWatch.h"

namespace tavenor {

// The half-second tick and what it runs: firing the armed alarm, raising its warning, the tray
// countdown; and the two ways of cancelling an alarm.
// Re-entrancy: every wait (a box, the warning dialog) runs the message loop, so Tick is entered
// again while an earlier Tick waits. Firing clears Armed and the warning clears WarningPending
// before anything can wait, so a nested tick neither fires an alarm twice nor opens a second
// warning.
class AlarmEngine {
public:
    // Each change of the alarm is told to `changes`, which reacts (store, holds, announce).
    AlarmEngine(AlarmRecord& record, AlarmHost& host, AlarmChanges& changes)
        : record_(record), host_(host), changes_(changes)
    {
    }

    // One tick: the calendar, then (armed and not cancelled) fire or warn, last the tray hint.
    void Tick();
    void FireAlarm();
    void RaiseWarning();
    // A power alarm found more than a minute late: set one warning lead from `now`, and warned.
    void WarnLatePowerAlarm(TDateTime now);
    void UpdateTrayHint();
    // After an arming: an alarm armed now took its instant from the wall clock as it is now, so
    // a jump of the clock before this moment does not concern it.
    void NoteArming();

    // Arming with the fields (ArmAlarm), then the change is told, also when a step after the
    // arming itself fails and throws.
    void Arm(const ArmingFields& fields, ArmingHost& arming);

    // Moves the armed alarm later by `by` (see Postpone.h); the warning comes again where its lead
    // still fits, and an open warning dialog closes. Nothing changes unless Postponed.
    PostponeOutcome Postpone(TDateTime by);

    // The tray menu's "Zrušit alarm": asks, disarms, says so.
    void CancelFromTray();
    // A cancel asked for from outside the windows: disarms as the tray's item does, without its
    // question and its box. False when nothing was armed that could still fire.
    bool CancelByRequest();
    // "Zrušit" in the warning dialog: asks with a box owned by the dialog (`ask` shows it and
    // returns the answer). On Yes the alarm stays armed but can no longer fire. Returns whether
    // the user said Yes.
    bool CancelFromWarning(const std::function<int()>& ask);

private:
    // A kitchen timer measures real time: when the wall clock jumps, its instant moves along, so
    // that the hint, the warning and the firing stay true. An alarm clock keeps its wall-clock
    // instant.
    void FollowWallClock();
    void Disarm();
    // After a repeating budík has come: armed again for its next occurrence, with its warning.
    void RearmRepeat();

    AlarmRecord& record_;
    AlarmHost& host_;
    AlarmChanges& changes_;
    WallClockWatch wallClock_;
    TDateTime seenArmedAt_ = 0;
};

inline constexpr const char* CancelQuestion = "Opravdu chcete zrušit alarm?";
inline constexpr const char* CancelCaption = "Zrušení alarmu";

} // namespace tavenor
