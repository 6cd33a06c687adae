#pragma once

#include <string>

#include "platform/sysutils/DateTime.h"

namespace os {

// Wakes a sleeping computer at an instant, so that the program, which runs on, can do what it
// waits to do then. There is one such timer for the program: setting it again moves it. Where the
// system cannot wake the computer, nothing is set and nothing is said.
class WakeTimer {
public:
    virtual ~WakeTimer() = default;
    // `at` in local time, as the program's clock gives it; `description` says what the wake is
    // for, in Czech.
    virtual void Set(sysutils::TDateTime at, const std::string& description) = 0;
    // Removes the timer, also one a run of the program that ended without removing it left set.
    virtual void Clear() = 0;
};

// Installed by the program's main (or a test), not owned; nullptr: the system is not asked.
void InstallWakeTimer(WakeTimer* timer);
WakeTimer* InstalledWakeTimer();

} // namespace os
