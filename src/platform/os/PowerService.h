#pragma once

#include <string>

namespace os {

enum class PowerRequest { LogOff, Standby, Restart, PowerOff, Hibernate };

struct PowerOutcome {
    bool done = false;        // the system took the request
    std::string reason;       // the system's reason when it did not, as it gave it
};

// The machine's power manager. On Linux this is systemd-logind on the system bus.
class PowerService {
public:
    virtual ~PowerService() = default;
    // Whether the power manager can be reached now; asked afresh at each use.
    virtual bool Reachable() = 0;
    // Makes the request; for Standby it returns after the resume (or the refusal).
    virtual PowerOutcome Request(PowerRequest request) = 0;
};

void InstallPowerService(PowerService* service);
PowerService& CurrentPowerService();

} // namespace os
