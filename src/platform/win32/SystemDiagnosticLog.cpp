#include "platform/win32/SystemDiagnosticLog.h"

#include <windows.h>

#include <cstdio>
#include "platform/win32/WideText.h"

namespace os {

SystemDiagnosticLog::SystemDiagnosticLog()
{
    wchar_t local[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    std::wstring folder = std::wstring(local, length) + L"\\Orvelin";
    CreateDirectoryW(folder.c_str(), nullptr);
    folder += L"\\Tavenor";
    CreateDirectoryW(folder.c_str(), nullptr);
    file_ = folder + L"\\tavenor.log";
}

void SystemDiagnosticLog::WriteLine(const std::string& line)
{
    // The local time, to the millisecond: the log may begin before the program's clock is installed.
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%d.%d.%d %02d:%02d:%02d.%03d", now.wDay, now.wMonth, now.wYear, now.wHour,
                  now.wMinute, now.wSecond, now.wMilliseconds);
    const std::string stamped = "tavenor[" + std::to_string(GetCurrentProcessId()) + "] " + stamp + " " + line + "\r\n";
    OutputDebugStringW(WideFromUtf8(stamped).c_str());
    if (file_.empty())
        return;
    HANDLE file = CreateFileW(file_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, stamped.data(), static_cast<DWORD>(stamped.size()), &written, nullptr);
    CloseHandle(file);
}

} // namespace os
