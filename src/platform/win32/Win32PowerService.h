#pragma once

#include "platform/os/PowerService.h"

namespace os {

// The system calls the Windows power service makes, behind pointers so that tests can stand in
// for them (the real ones would end the session or stop the machine). Types are those of the
// Windows declarations, spelled without <windows.h>.
struct Win32PowerCalls {
    // ntdll's RtlAdjustPrivilege(privilege, enable, currentThread, previous): an NTSTATUS.
    using AdjustPrivilege = long (*)(unsigned long, unsigned char, unsigned char, unsigned char*);

    // Looks RtlAdjustPrivilege up by name in ntdll; nullptr when it is not there.
    AdjustPrivilege (*findAdjustPrivilege)();
    // Enables the shutdown privilege in the process token with AdjustTokenPrivileges; true when
    // it is held after.
    bool (*enableThroughToken)();
    int (*exitWindowsEx)(unsigned int flags, unsigned long reason);
    int (*setSystemPowerState)(int suspend, int force);
    // powrprof's SetSuspendState, loaded at the call; fails with ERROR_PROC_NOT_FOUND without it.
    int (*setSuspendState)(unsigned char hibernate, unsigned char force, unsigned char wakeupEventsDisabled);
    unsigned long (*lastError)();
};

// The calls of the running system.
Win32PowerCalls SystemPowerCalls();

// Log off, standby, restart, power off and hibernation by the Windows calls:
//   log off    ExitWindowsEx(EWX_LOGOFF | EWX_FORCE = 4, 0)
//   restart    ExitWindowsEx(EWX_REBOOT | EWX_FORCE = 6, 0)
//   power off  ExitWindowsEx(EWX_POWEROFF | EWX_FORCE = 12, 0)
//   standby    SetSystemPowerState(suspend = true, force = true)
//   hibernate  SetSystemPowerState(suspend = false, force = true)
// Where SetSystemPowerState fails (current 64-bit Windows no longer carries it out), standby and
// hibernation go to SetSuspendState(hibernate, force = true, wake events kept).
// Reachable() takes the shutdown privilege (number 19) for the whole process: RtlAdjustPrivilege
// looked up afresh at each use, or AdjustTokenPrivileges where that lookup fails; it says
// whether either was done. A refused request gives the system's own text for its error
// (FormatMessageW, in the user's language) as the outcome's detail.
class Win32PowerService : public PowerService {
public:
    explicit Win32PowerService(Win32PowerCalls calls = SystemPowerCalls()) : calls_(calls) {}

    bool Reachable() override;
    PowerOutcome Request(PowerRequest request) override;

private:
    PowerOutcome Failed() const;

    Win32PowerCalls calls_;
};

} // namespace os
