#pragma once

#include <chrono>

#include "platform/sysutils/DateTime.h"

namespace sysutils {

// The backend's two counting clocks, as std::chrono clocks of their own: an instant of one is a
// type apart from an instant of the other, so the two cannot be compared or subtracted by
// mistake; the time between two instants of one clock is a std::chrono duration.
// The monotonic clock, on which timers run: it never goes back, and it stands while the machine
// sleeps.
struct MonotonicClock {
    using duration = std::chrono::milliseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<MonotonicClock>;
    static constexpr bool is_steady = true;
    // The installed backend's reading.
    static time_point now();
};

// The elapsed-time clock: real time passing, a suspend included; nobody sets it.
struct ElapsedClock {
    using duration = std::chrono::milliseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ElapsedClock>;
    static constexpr bool is_steady = true;
    static time_point now();
};

using MonotonicInstant = MonotonicClock::time_point;
using ElapsedInstant = ElapsedClock::time_point;

// The backend's clocks: the wall clock in local time, a monotonic clock for timers, and the
// elapsed-time clock, which counts real time passing, a suspend included, and is never set (on
// Linux CLOCK_BOOTTIME; on Windows the interrupt-time count that includes sleep, such as
// GetTickCount64 or QueryInterruptTime, not the unbiased one). The Qt backend reads the real
// clocks; the headless one keeps virtual ones.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TDateTime LocalNow() = 0;
    virtual MonotonicInstant MonotonicNow() = 0;
    virtual ElapsedInstant ElapsedNow() = 0;
};

// The program's one way to learn the time. Nothing above the platform layer reads a system clock.
void InstallClock(Clock* clock);
Clock& CurrentClock();

// The current local date and time.
TDateTime Now();

} // namespace sysutils
