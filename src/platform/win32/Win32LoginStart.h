#pragma once

#include <string>

#include "platform/os/LoginStart.h"

namespace os {

// Starts the program at the user's next login by the value "Tavenor" under
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run, holding the running exe's
// quoted path (installed or portable). A value of that name that holds anything else is the
// user's own (or another copy's) and is left as it is, but for the quoted path alone of a
// tavenor.exe that no longer exists (a moved portable folder), which Enable replaces; Disable
// removes only the value this executable would write. The uninstaller removes the value whatever it holds.
class Win32LoginStart : public LoginStart {
public:
    // `key` under HKEY_CURRENT_USER; tests may give their own.
    explicit Win32LoginStart(std::string executable = {},
                             std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Run");

    void Enable() override;
    void Disable() override;

    // What Enable writes: the executable's path in double quotes.
    std::string Command() const;

private:
    std::string executable_;
    std::string key_;
};

} // namespace os
