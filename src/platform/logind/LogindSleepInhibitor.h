#pragma once

#include <memory>
#include <string>

#include "platform/os/SleepInhibitor.h"

namespace os {

// Holds off sleep through systemd-logind: an inhibitor of what "sleep", mode "block", who
// "Tavenor", held by the file descriptor logind hands out and let go by closing it. Where an
// xdg-desktop-portal answers on the session bus, it also takes the portal's inhibition of
// suspend, which the desktops' own idle logic listen to; that one lasts while the program's
// connection to the portal stays open, and is let go by closing its request.
// Never an "idle" inhibitor and never the screensaver's: the screen still blanks and locks.
// Does not: ask polkit for anything (a sleep inhibitor in block mode needs no password for a
// user in an active session), or report a failure; each call to the system is bounded by 2 s, and
// blocks meanwhile (logind and the portal answer at once when they are there).
class LogindSleepInhibitor : public SleepInhibitor {
public:
    LogindSleepInhibitor();
    ~LogindSleepInhibitor() override;

    void Hold(const std::string& reason) override;
    void Release() override;

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

} // namespace os
