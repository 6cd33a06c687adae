#pragma once

#include "platform/os/Installed.h"

#include <string>

namespace os {

// Holds off the system's sleep while the program waits to do something the sleep would keep from
// happening. Only sleep: the screen still blanks and locks, and the user's own explicit suspend
// still wins where the system lets it. Taking or letting go never fails loudly: where the system
// offers no way to hold off sleep, nothing is held and nothing is said.
// Found through Installed<SleepInhibitor>(); with none installed the system is not asked.
class SleepInhibitor {
public:
    using InstalledSeam = SleepInhibitor;
    virtual ~SleepInhibitor() = default;
    // Holds off sleep, saying why (a Czech sentence the system may show); a hold already taken
    // is replaced by one with the new reason, without a moment in which none is held.
    virtual void Hold(const std::string& reason) = 0;
    // Lets go; nothing when nothing is held.
    virtual void Release() = 0;
};

} // namespace os
