#pragma once

#include "platform/win32/Win32PowerService.h"
#include "platform/win32ui/WinApi.h"

namespace tavenor {

// The Windows program from its entry point to its exit status, with the power calls it is given
// (the system's in tavenor.exe, stand-ins in the tests that start it as a user would):
//   - "--help" and "--version" are answered on the console it was started from, or in a box,
//     and nothing else starts; so is a wrong command line (status 2);
//   - a request on the command line (an arming, --zrusit, --stav) goes to the session's copy
//     over the single-copy window, its answer on the console or in a box;
//   - one copy per session: a later start asks the first copy to show its window and ends,
//     storing nothing; a first copy that does not answer is said in a box, exit status 1;
//   - otherwise the program runs on the native backend with MCI sound and the registry.
int RunWindowsProgram(HINSTANCE instance, const os::Win32PowerCalls& powerCalls);

} // namespace tavenor
