// tavenor_recording_power.exe: the Windows program from the same entry point as tavenor.exe,
// with stand-ins for the system's power calls. Each call the program makes is written as a line
// to the file named by TAVENOR_POWER_LOG ("ExitWindowsEx 12", "SetSystemPowerState 1 1") and
// answered as done, so that a test of the whole program can see a power alarm fire without the
// session ending or the machine stopping.

#include <cstdio>
#include <string>

#include "windows/WindowsProgram.h"

namespace {

void Record(const std::string& line)
{
    const wchar_t* path = _wgetenv(L"TAVENOR_POWER_LOG");
    if (!path)
        return;
    HANDLE log = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE)
        return;
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(log, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(log);
}

long AdjustPrivilege(unsigned long, unsigned char, unsigned char, unsigned char* previous)
{
    if (previous)
        *previous = 0;
    return 0; // STATUS_SUCCESS
}

os::Win32PowerCalls RecordingCalls()
{
    os::Win32PowerCalls calls{};
    calls.findAdjustPrivilege = [] { return &AdjustPrivilege; };
    calls.enableThroughToken = [] { return true; };
    calls.exitWindowsEx = [](unsigned int flags, unsigned long) {
        Record("ExitWindowsEx " + std::to_string(flags));
        return 1;
    };
    calls.setSystemPowerState = [](int suspend, int force) {
        Record("SetSystemPowerState " + std::to_string(suspend) + " " + std::to_string(force));
        return 1;
    };
    calls.setSuspendState = [](unsigned char hibernate, unsigned char force, unsigned char) {
        Record("SetSuspendState " + std::to_string(hibernate) + " " + std::to_string(force));
        return 1;
    };
    calls.lastError = [] { return 0UL; };
    return calls;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    return tavenor::RunWindowsProgram(instance, RecordingCalls());
}
