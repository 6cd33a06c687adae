#pragma once

#include <cstdint>

#include "platform/sysutils/DateTime.h"

namespace sysutils {

// The backend's clocks: the wall clock in local time, a monotonic clock for timers, and the
// elapsed-time clock, which counts real time passing, a suspend included, and is never set (on
// Linux CLOCK_BOOTTIME; on Windows the interrupt-time count that includes sleep, such as
// GetTickCount64 or QueryInterruptTime, not the unbiased one). The Qt backend reads the real
// clocks; the headless one keeps virtual ones.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TDateTime LocalNow() = 0;
    virtual std::int64_t MonotonicMs() = 0;
    virtual std::int64_t ElapsedMs() = 0;
};

// The program's one way to learn the time. Nothing above the platform layer reads a system clock.
void InstallClock(Clock* clock);
Clock& CurrentClock();

// The current local date and time.
TDateTime Now();

} // namespace sysutils
