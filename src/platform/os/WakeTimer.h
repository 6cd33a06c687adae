#pragma once

#include "platform/os/Installed.h"

#include <functional>
#include <string>

#include "platform/sysutils/DateTime.h"

namespace os {

// What became of the wake last asked for.
enum class WakeStatus {
    // None is wanted (cleared, or never set).
    NotWanted,
    // Asked for; the system has not answered yet.
    Setting,
    // The system will wake the computer.
    Set,
    // Nothing here can set it: no service manager of the user's session answers.
    NoService,
    // The user's service manager may not wake the system: it lacks CAP_WAKE_ALARM (systemd's
    // user managers before 254).
    NoWakePermission,
    // The service manager refused the timer.
    Refused,
    // The computer cannot be woken by a timer (Windows: SetWaitableTimer's ERROR_NOT_SUPPORTED).
    Unsupported,
};

// Wakes a sleeping computer at an instant, so that the program, which runs on, can do what it
// waits to do then. There is one such timer for the program: setting it again moves it.
// Set and Clear return at once; the system is asked meanwhile, and what it made of the wish is
// told by Status, whose every change is reported to the listener in the message loop.
// Found through Installed<WakeTimer>(); with none installed the system is not asked.
class WakeTimer {
public:
    using InstalledSeam = WakeTimer;
    virtual ~WakeTimer() = default;
    // `at` in local time, as the program's clock gives it; `description` says what the wake is
    // for, in Czech.
    virtual void Set(sysutils::TDateTime at, const std::string& description) = 0;
    // Removes the timer, also one a run of the program that ended without removing it left set.
    virtual void Clear() = 0;
    virtual WakeStatus Status() const = 0;
    // Called after each change of Status; one listener, replaced by the next.
    virtual void OnStatusChange(std::function<void()> listener) = 0;
};

} // namespace os
