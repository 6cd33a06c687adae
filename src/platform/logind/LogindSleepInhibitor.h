#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/os/SleepInhibitor.h"

namespace os {

class ServiceHold;

// Where the hold is taken besides logind.
enum class DesktopHolds {
    // Where the program runs: the desktop's own services outside a sandbox, the portal inside one.
    AsTheSandboxAllows,
    // The desktop's own services, never the portal (tests).
    Unsandboxed,
    // The portal alone, as inside a Flatpak or Snap sandbox (tests).
    Sandboxed,
};

// Holds off sleep through systemd-logind and through the desktop that is there:
// - logind: an inhibitor of what "sleep", mode "block", who "Tavenor", held by the file descriptor
//   logind hands out and let go by closing it; it keeps the system from sleeping.
// - outside a sandbox, the desktop's own power services, which decide the idle sleep and show
//   the hold to the user: gnome-session (Inhibit with the program's application id and the
//   suspend flag, Uninhibit with its cookie), and the freedesktop PowerManagement.Inhibit of
//   PowerDevil and xfce4-power-manager (Inhibit "Tavenor", UnInhibit with its cookie).
// - inside a Flatpak or Snap sandbox, where those are out of reach, the portal's inhibition of
//   suspend, let go by closing its request.
// Each service is asked only when its name has an owner: nothing is started by the bus for us.
// A hold counts once the service that enforces it has answered with it (a descriptor, a cookie);
// the portal's request is the most a sandbox can get.
// Never an "idle" inhibitor and never the screensaver's: the screen still blanks and locks.
// Does not wait: every call is asynchronous, followed in the message loop (see ServiceHold), so
// a service that never answers costs the program nothing it shows. At its end the holds are let
// go with calls that are sent, not waited for, and each bus is given at most half a second to take
// them. The buses are connected at the first hold, not before: a start with nothing to hold
// (most starts) makes no connection, and one that holds does so once its window is shown. Does
// not: ask polkit for anything (a sleep inhibitor in block mode needs no password for a
// user in an active session), or report a failure.
class LogindSleepInhibitor : public SleepInhibitor {
public:
    explicit LogindSleepInhibitor(DesktopHolds desktop = DesktopHolds::AsTheSandboxAllows);
    ~LogindSleepInhibitor() override;

    void Hold(const std::string& reason) override;
    void Release() override;

    // The services that hold now, by what they confirmed: "logind", "gnome-session",
    // "PowerManagement", "portal".
    std::vector<std::string> Holding() const;
    // Whether every call sent has been answered.
    bool Settled() const;

    // Whether the program runs inside a Flatpak or Snap sandbox.
    static bool InSandbox();

private:
    struct Connections;
    struct Named;
    // Connects to both buses and makes the holds, once.
    void Connect();

    DesktopHolds desktop_;
    std::unique_ptr<Connections> connections_;
    std::vector<Named> holds_;
};

} // namespace os
