#pragma once

#include <string>

namespace os {

// Holds off the system's sleep while the program waits to do something the sleep would keep from
// happening. Only sleep: the screen still blanks and locks, and the user's own explicit suspend
// still wins where the system lets it. Taking or letting go never fails loudly: where the system
// offers no way to hold off sleep, nothing is held and nothing is said.
class SleepInhibitor {
public:
    virtual ~SleepInhibitor() = default;
    // Holds off sleep, saying why (a Czech sentence the system may show); a hold already taken
    // is replaced by one with the new reason, without a moment in which none is held.
    virtual void Hold(const std::string& reason) = 0;
    // Lets go; nothing when nothing is held.
    virtual void Release() = 0;
};

// Installed by the program's main (or a test), not owned; nullptr: the system is not asked.
void InstallSleepInhibitor(SleepInhibitor* inhibitor);
SleepInhibitor* InstalledSleepInhibitor();

} // namespace os
