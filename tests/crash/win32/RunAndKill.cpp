#include "crash/RunAndKill.h"

#include <windows.h>

#include <thread>
#include <vector>

#include "crash/CrashStoreHelper.h"
#include "platform/os/System.h"
#include "platform/win32/WideText.h"

namespace tavenor::crash {

namespace {

// One argument as CommandLineToArgvW and the C runtime read it back: quoted, with the
// backslashes before a quote doubled and the quote escaped.
std::wstring Quoted(const std::wstring& argument)
{
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

} // namespace

bool RunAndKill(const std::string& programFolder, const std::string& configFolder, std::chrono::microseconds delay,
                const std::vector<std::string>& extra)
{
    // The helper lies beside this test in the build tree (ExecutableFolder() is the program's
    // temporary folder while the test runs).
    const std::string self = os::SystemExecutablePath();
    const std::wstring helper = os::WidePath(self.substr(0, self.find_last_of("\\/") + 1) + "crash_store_helper.exe");
    std::wstring commandLine =
        Quoted(helper) + L" " + Quoted(os::WidePath(programFolder)) + L" " + Quoted(os::WidePath(configFolder));
    for (const std::string& argument : extra)
        commandLine += L" " + Quoted(os::WideFromUtf8(argument));

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return false;
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = nullptr;
    PROCESS_INFORMATION child{};
    const BOOL started = ::CreateProcessW(helper.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          nullptr, &startup, &child);
    ::CloseHandle(writeEnd);
    if (!started) {
        ::CloseHandle(readEnd);
        return false;
    }

    // Its stdout is in text mode, so the line ends in "\r\n"; the carriage returns are dropped.
    const std::string readyLine = ReadyLine;
    std::string said;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (said.find(readyLine) == std::string::npos && std::chrono::steady_clock::now() < giveUp) {
        DWORD waiting = 0;
        if (!::PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr))
            break; // the helper ended
        if (waiting == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        char buffer[64];
        DWORD got = 0;
        if (!::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) || got == 0)
            break;
        for (DWORD i = 0; i < got; ++i)
            if (buffer[i] != '\r')
                said += buffer[i];
    }
    const bool ready = said.find(readyLine) != std::string::npos;
    if (ready)
        std::this_thread::sleep_for(delay);
    ::TerminateProcess(child.hProcess, 137);
    ::WaitForSingleObject(child.hProcess, INFINITE);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    ::CloseHandle(readEnd);
    return ready;
}

} // namespace tavenor::crash
