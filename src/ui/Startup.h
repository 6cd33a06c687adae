#pragma once

#include "app/CommandLine.h"

namespace tavenor {

// Creates the application and its four windows in their order: the main window (which becomes
// the application's main window), the message dialog, the warning dialog, the about dialog.
// The application object must not exist yet; the caller owns what this returns through
// vcl::Application and destroys it with DestroyProgram.
void CreateProgram();
void DestroyProgram();

// The whole run: create, run the message loop until the main window has closed, end.
// A failure that escapes is shown in the standard exception box. Returns 0 in every case.
int RunProgram(StartMode mode = StartMode::Window);

} // namespace tavenor
