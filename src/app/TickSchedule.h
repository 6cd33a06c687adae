#pragma once

#include <chrono>
#include <optional>

#include "platform/sysutils/DateTime.h"

namespace tavenor {

// When the main window's tick next has something to show or do. The tick itself is unchanged:
// it always refreshes the clock and the calendar line, tests the alarm and rewrites the hint. It
// only stops coming while none of that can change:
// - while the main window is shown, at each second of the wall clock, so that the clock never
//   shows a second that has passed (the date line changes only with a second);
// - while an alarm is armed and the window hidden, whenever the tray hint's text changes, once a
//   second (counting up the time since the instant, for an alarm cancelled in the warning);
// - while an armed alarm may still fire, at its instant, and while its warning is pending, at the
//   instant the warning is due;
// - else never: the window is hidden and nothing is armed. Showing the window ticks at once.
// A step that is due but that the tick did not take (a failure in it) is tried again at the
// tick's own half-second cadence.
struct TickView {
    bool windowShown = false;
    bool armed = false;
    bool cancelled = false;
    bool warningPending = false;
    sysutils::TDateTime alarmAt = 0;
    sysutils::TDateTime warningLead = 0;
};

inline constexpr std::chrono::milliseconds TickCadence{500};

// How long after `now` the next tick is wanted; nothing while none is.
std::optional<std::chrono::milliseconds> NextTickIn(const TickView& view, sysutils::TDateTime now);

// When the warning dialog's countdown next changes: its text, the lead less the time since the
// dialog opened, takes a new second half a second after each whole second since it opened (so
// that the full lead shows for the first half second, and no reading falls on the edge of a
// second). Nothing while the dialog is hidden.
std::optional<std::chrono::milliseconds> NextCountdownTickIn(bool shown, sysutils::TDateTime shownAt,
                                                             sysutils::TDateTime now);

} // namespace tavenor
