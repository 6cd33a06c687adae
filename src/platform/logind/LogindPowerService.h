#pragma once

#include <string>

#include "platform/os/PowerService.h"

namespace os {

// The power requests through systemd-logind on the system D-Bus. Each call opens its own
// connection to the system bus and closes it again, so that logind is looked for afresh every
// time and a bus that went away and came back is simply found again. Calls block (bounded),
// with no event loop needed; they may come from the GUI thread with or without a
// QCoreApplication. Does not ask polkit to prompt: every request passes interactive = false.
// logind answers Suspend once the sleep has been started, which may be just before the machine
// sleeps rather than after it wakes; nothing the program does after a standby depends on which.
class LogindPowerService : public PowerService {
public:
    bool Reachable() override;
    PowerOutcome Request(PowerRequest request) override;
};

} // namespace os
