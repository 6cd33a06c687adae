#pragma once

#include <string>

#include "platform/os/WakeTimer.h"

namespace os {

// Wakes a sleeping computer through the user's service manager (systemd's D-Bus API on the
// session bus): a transient timer "tavenor-wake.timer" with an absolute OnCalendar= in UTC,
// WakeSystem=yes and AccuracySec=1s, which starts a service "tavenor-wake.service" that does
// nothing (/bin/true): the wake itself is all it is for. Setting it again replaces both units
// (the old ones are stopped first), so there is never a second one.
// Where the service manager cannot wake the system (it is not there, or it lacks
// CAP_WAKE_ALARM, as older systemd's user managers do), nothing is set and nothing is said.
// Each call to the service manager is bounded by 2 s and blocks meanwhile.
class SystemdWakeTimer : public WakeTimer {
public:
    void Set(sysutils::TDateTime at, const std::string& description) override;
    void Clear() override;

    // The calendar text for a local instant: "2026-12-25 21:00:00 UTC" (whole seconds, the
    // fraction dropped so that the wake is never late). Empty when the time cannot be converted.
    static std::string UtcCalendar(sysutils::TDateTime at);
};

inline constexpr const char* WakeTimerUnit = "tavenor-wake.timer";
inline constexpr const char* WakeServiceUnit = "tavenor-wake.service";

} // namespace os
