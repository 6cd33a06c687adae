// Tavenor on Windows: the same program on the native backend, with the system's sound, registry
// and power calls. A GUI program: it opens no console, and it takes no arguments.

#include "platform/win32ui/Win32Platform.h"
#include "ui/Startup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    win32ui::Win32Platform platform(instance);
    return tavenor::RunProgram();
}
