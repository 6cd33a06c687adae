#pragma once

#include <string>

#include "platform/os/PowerService.h"

namespace os {

// The power requests through systemd-logind on the system D-Bus. Each call opens its own
// connection to the system bus and closes it again, so that logind is looked for afresh every
// time and a bus that went away and came back is simply found again. On the application's
// thread a call waits in the message loop with the user's input held (see PowerService); with no
// QCoreApplication it blocks. Each is bounded: 10 s for finding logind and for the closing
// actions (log off's two calls together), 2 min of waking time for standby. Connecting to the bus
// itself is not bounded by us: a bus daemon that accepts the socket but never greets would hold
// the connection for libdbus's own 25 s.
// Does not ask polkit to prompt: every request passes interactive = false.
// logind answers Suspend once the sleep has been started, which may be just before the machine
// sleeps rather than after it wakes; nothing the program does after a standby depends on which.
class LogindPowerService : public PowerService {
public:
    bool Reachable() override;
    PowerOutcome Request(PowerRequest request) override;
};

} // namespace os
