#pragma once

#include <string>
#include <vector>

namespace tavenor {

// tavenor.com, the console companion of the Windows program: a console-subsystem executable
// beside tavenor.exe, which cmd and PowerShell prefer for the bare word `tavenor` (.COM comes
// before .EXE in PATHEXT). The window program cannot make cmd wait for it, so its answers would
// come after the next prompt and %ERRORLEVEL% would not be its status; the companion is waited
// for:
//   - "--help", "--version" and a wrong command line are answered here, as tavenor.exe answers
//     them (status 0, and 2 for a wrong one);
//   - a request (an arming, --zrusit, --stav, ...) goes to the session's copy over the same
//     single-copy window tavenor.exe uses, starting tavenor.exe first where an arming needs it;
//     the answer is printed and its status returned;
//   - a plain start starts tavenor.exe with the same arguments and waits until it serves the
//     session (status 0) or ends, handing over to the running copy (its status).
// The texts go to the console with WriteConsoleW; redirected, in the console's output code page.
// Does not: start anything but tavenor.exe in its own folder.
int RunConsoleCompanion(const std::vector<std::string>& arguments);

// The window program beside this executable: its folder and "tavenor.exe".
std::wstring WindowProgramBeside(const std::wstring& executable);

} // namespace tavenor
