#pragma once

namespace tavenor {

// What has just changed the one alarm. The alarm's keeper reacts to each in its own order
// (AlarmKeeper::ReactionsTo); those who change the alarm only say which change it was.
enum class AlarmChange {
    Armed,              // an arming went through, or failed in a step after it had armed
    ArmingUndone,       // a refused script's request took back what its attempt had changed
    Cancelled,          // the tray's "Zrušit alarm", or a script's cancel
    CancelledInWarning, // "Zrušit" in the warning dialog: still armed, but it can no longer fire
    Fired,              // the alarm's instant came: disarmed (a repeating budík armed for its next
                        // day), before its sound and action
    MovedLate,          // a power alarm found late was moved to warn once more first
    Postponed,          // the armed alarm was moved on ("Odložit", --odlozit)
    Restored,           // the saved alarm was read back at the first show (armed or not)
};

// Where the alarm's changes are told. The keeper implements it; a test may record them.
class AlarmChanges {
public:
    virtual ~AlarmChanges() = default;
    virtual void AlarmChanged(AlarmChange change) = 0;
};

} // namespace tavenor
