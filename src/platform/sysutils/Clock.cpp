#include "platform/sysutils/Clock.h"

#include <atomic>
#include <stdexcept>

namespace sysutils {

namespace {

// Installed once by the backend before the program starts; atomic only so that a backend
// thread that reads the time never sees a half-written pointer.
std::atomic<Clock*> installedClock{nullptr};

} // namespace

void InstallClock(Clock* clock)
{
    installedClock.store(clock);
}

Clock& CurrentClock()
{
    Clock* clock = installedClock.load();
    if (clock == nullptr)
        throw std::logic_error("sysutils::CurrentClock: no clock is installed; the backend (Qt or "
                               "headless) must call sysutils::InstallClock before the time is read");
    return *clock;
}

TDateTime Now()
{
    return CurrentClock().LocalNow();
}

MonotonicClock::time_point MonotonicClock::now()
{
    return CurrentClock().MonotonicNow();
}

ElapsedClock::time_point ElapsedClock::now()
{
    return CurrentClock().ElapsedNow();
}

} // namespace sysutils
