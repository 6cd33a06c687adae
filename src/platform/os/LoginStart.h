#pragma once

#include <string>

#include "platform/os/Installed.h"

namespace os {

// Starting the running executable at the user's next login, by an entry that is marked as the
// program's own. A user's own entry for the program is never changed or removed. Failures are not
// reported: the program then simply is not started at login.
// Found through Installed<LoginStart>(); with none installed the system is not asked.
class LoginStart {
public:
    using InstalledSeam = LoginStart;
    virtual ~LoginStart() = default;
    // Makes sure the entry is there and starts this executable.
    virtual void Enable() = 0;
    // Takes the program's own entry back; nothing when there is none.
    virtual void Disable() = 0;
    // Why an enabled start would not start the program at the next login (the user turned it
    // off, or the program cannot be written into an entry), in Czech as a clause; empty when
    // nothing stands in the way. (Windows' Run value has nothing that stands in the way.)
    virtual std::string Refusal() const { return std::string(); }
};

} // namespace os
