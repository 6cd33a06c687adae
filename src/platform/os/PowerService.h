#pragma once

#include "platform/os/Installed.h"

#include <string>

namespace os {

enum class PowerRequest { LogOff, Standby, Restart, PowerOff, Hibernate };

// Why the power manager did not do what it was asked, as far as the program tells the user.
enum class PowerFailure {
    None,                   // the request was taken
    AccessDenied,           // the system does not allow it to this user
    AuthenticationRequired, // it would need an administrator's password, which the program never asks for
    NoReply,                // no answer within the request's bound
    ManagerAbsent,          // the power manager is not there
    BusAbsent,              // the channel to it (the system bus) is not there
    NotSupported,           // the system cannot do it (hibernation without a resume device, ...)
    Inhibited,              // another program holds it off
    InProgress,             // another shutdown or sleep is already under way
    NoSession,              // the program runs outside any session the system knows (log off)
    Other,
};

struct PowerOutcome {
    PowerFailure failure = PowerFailure::None;
    // The system's own words, only where they add something to the failure; may be empty.
    std::string detail;

    bool Done() const { return failure == PowerFailure::None; }
};

// The machine's power manager. On Linux this is systemd-logind on the system bus.
// A request that may take a while waits the way a modal wait does: the message loop runs (timers,
// repaints) while the user's input to the windows is held, and the wait is bounded, so that a
// slow power manager never freezes the program. A request that runs out of time fails with
// NoReply.
// Found through Required<PowerService>(): the power actions cannot do without one.
class PowerService {
public:
    using InstalledSeam = PowerService;
    virtual ~PowerService() = default;
    // Whether the power manager can be reached now; asked afresh at each use.
    virtual bool Reachable() = 0;
    // Makes the request; for Standby it returns once the sleep has started or been refused.
    virtual PowerOutcome Request(PowerRequest request) = 0;
};

} // namespace os
