#pragma once

#include <functional>

namespace os {

// Wall-clock times as FILETIME ticks (100 ns since 1.1.1601): a UTC instant, or a local date and
// time read as if it were one.
using FileTimeTicks = long long;

// The UTC instant at which the program's clock first reads `local` or later. The program's clock
// is the system's local time of the present instant (GetLocalTime), and an alarm is due once that
// clock has reached its time; `localOf` gives that local time for any UTC instant, by the rules of
// that instant's year. So on the autumn changeover day an alarm in the repeated hour is due at its
// first pass, and one in the spring's skipped hour at the change itself, when the clock jumps past
// it — where a plain conversion of the local time picks one side or the other, by this year's
// rules.
// Assumes at most one change of the clock's offset within a day of `local`. 0 when `localOf`
// fails (returns 0).
FileTimeTicks FirstUtcReaching(FileTimeTicks local, const std::function<FileTimeTicks(FileTimeTicks utc)>& localOf);

} // namespace os
