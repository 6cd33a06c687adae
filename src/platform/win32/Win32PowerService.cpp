#include "platform/win32/Win32PowerService.h"

#include <windows.h>

#include "platform/win32/WideText.h"

namespace os {

namespace {

constexpr unsigned long kShutdownPrivilege = 19; // SE_SHUTDOWN_PRIVILEGE
constexpr unsigned int kLogOff = EWX_LOGOFF | EWX_FORCE;
constexpr unsigned int kRestart = EWX_REBOOT | EWX_FORCE;
constexpr unsigned int kPowerOff = EWX_POWEROFF | EWX_FORCE;

Win32PowerCalls::AdjustPrivilege FindAdjustPrivilege()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr)
        return nullptr;
    const FARPROC found = ::GetProcAddress(ntdll, "RtlAdjustPrivilege");
    return reinterpret_cast<Win32PowerCalls::AdjustPrivilege>(reinterpret_cast<void*>(found));
}

bool EnableThroughToken()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return false;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    bool held = ::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid) &&
                ::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    // AdjustTokenPrivileges succeeds without the privilege when the token lacks it.
    held = held && ::GetLastError() == ERROR_SUCCESS;
    ::CloseHandle(token);
    return held;
}

int CallExitWindowsEx(unsigned int flags, unsigned long reason)
{
    return ::ExitWindowsEx(flags, reason);
}

int SystemPowerState(int suspend, int force)
{
    return ::SetSystemPowerState(suspend, force);
}

int SuspendState(unsigned char hibernate, unsigned char force, unsigned char wakeupEventsDisabled)
{
    using SetSuspendStateCall = BOOLEAN(WINAPI*)(BOOLEAN, BOOLEAN, BOOLEAN);
    const HMODULE powrprof = ::LoadLibraryW(L"powrprof.dll");
    if (powrprof == nullptr)
        return FALSE;
    const auto call = reinterpret_cast<SetSuspendStateCall>(
        reinterpret_cast<void*>(::GetProcAddress(powrprof, "SetSuspendState")));
    int done = FALSE;
    if (call != nullptr)
        done = call(hibernate, force, wakeupEventsDisabled) ? TRUE : FALSE;
    else
        ::SetLastError(ERROR_PROC_NOT_FOUND);
    const DWORD error = ::GetLastError();
    ::FreeLibrary(powrprof);
    ::SetLastError(error);
    return done;
}

unsigned long LastError()
{
    return ::GetLastError();
}

PowerFailure FailureOf(unsigned long error)
{
    switch (error) {
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_ACCESS_DENIED:
        return PowerFailure::AccessDenied;
    case ERROR_NOT_SUPPORTED:
    case ERROR_CALL_NOT_IMPLEMENTED:
    case ERROR_PROC_NOT_FOUND:
        return PowerFailure::NotSupported;
    case ERROR_SHUTDOWN_IN_PROGRESS:
        return PowerFailure::InProgress;
    default:
        return PowerFailure::Other;
    }
}

} // namespace

Win32PowerCalls SystemPowerCalls()
{
    return Win32PowerCalls{FindAdjustPrivilege, EnableThroughToken, CallExitWindowsEx, SystemPowerState, SuspendState,
                           LastError};
}

bool Win32PowerService::Reachable()
{
    // Looked up at every use; no address is kept between uses.
    if (const Win32PowerCalls::AdjustPrivilege adjust = calls_.findAdjustPrivilege()) {
        unsigned char previous = 0;
        adjust(kShutdownPrivilege, TRUE, FALSE, &previous);
        return true;
    }
    return calls_.enableThroughToken();
}

PowerOutcome Win32PowerService::Failed() const
{
    const unsigned long error = calls_.lastError();
    return PowerOutcome{FailureOf(error), SystemErrorText(error)};
}

PowerOutcome Win32PowerService::Request(PowerRequest request)
{
    switch (request) {
    case PowerRequest::LogOff:
        return calls_.exitWindowsEx(kLogOff, 0) ? PowerOutcome{} : Failed();
    case PowerRequest::Restart:
        return calls_.exitWindowsEx(kRestart, 0) ? PowerOutcome{} : Failed();
    case PowerRequest::PowerOff:
        return calls_.exitWindowsEx(kPowerOff, 0) ? PowerOutcome{} : Failed();
    case PowerRequest::Standby:
    case PowerRequest::Hibernate: {
        const bool standby = request == PowerRequest::Standby;
        if (calls_.setSystemPowerState(standby ? TRUE : FALSE, TRUE))
            return PowerOutcome{};
        if (calls_.setSuspendState(standby ? FALSE : TRUE, TRUE, FALSE))
            return PowerOutcome{};
        return Failed();
    }
    }
    return PowerOutcome{PowerFailure::Other, {}};
}

} // namespace os
