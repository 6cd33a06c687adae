// Tavenor on Windows: the same program on the native backend, with the system's sound, registry
// and power calls. A GUI program: it opens no console; it answers its command line ("--help",
// "--version", the requests of scripts) on the console it was started from.

#include "windows/WindowsProgram.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    return tavenor::RunWindowsProgram(instance, os::SystemPowerCalls());
}
