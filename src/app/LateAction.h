#pragma once

#include "app/AlarmRecord.h"

namespace tavenor {

// A power alarm that a tick finds well past its instant was missed while the computer slept or
// the clock jumped. It does not act at once: it is set one warning lead from now and warns first,
// so that nobody's computer goes down the moment it wakes, hours after the time chosen. A notice
// is not held back (a late message harms nobody), nor is a power alarm found within the minute.
bool IsLatePowerAlarm(const AlarmRecord& record, TDateTime now);

// The lead of that warning: the one chosen, but never less than a minute, also when no warning
// was asked for, so that there is time to cancel.
TDateTime LateWarningLead(TDateTime chosenLead);

} // namespace tavenor
