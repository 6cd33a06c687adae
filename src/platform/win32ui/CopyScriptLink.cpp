#include "platform/win32ui/CopyScriptLink.h"

#include <vector>

#include <optional>

#include "platform/win32ui/SingleCopy.h"
#include "platform/win32ui/WideText.h"
#include "platform/win32ui/WinApi.h"

namespace win32ui {

namespace {

using Outcome = os::ScriptReply::Outcome;

// A copy that has just started takes requests once its saved alarm is restored.
constexpr ULONGLONG StartingWaitMs = 30000;
constexpr DWORD AskAgainMs = 100;

os::ScriptReply Reply(Outcome outcome, std::string text = {})
{
    os::ScriptReply reply;
    reply.outcome = outcome;
    reply.text = std::move(text);
    return reply;
}

os::ScriptReply FromCopyReply(const CopyReply& answer)
{
    // A handler that failed says so in the text, with a status of its own.
    if (answer.exitStatus != 0)
        return Reply(Outcome::NoAnswer, answer.text);
    std::string fault;
    std::optional<os::ScriptReply> reply = os::DecodeScriptReply(answer.text, fault);
    if (!reply)
        return Reply(Outcome::NoAnswer, "běžící program odpověděl něčím, čemu tento nerozumí (" + fault + ").");
    return *reply;
}

} // namespace

CopyScriptLink::CopyScriptLink(const std::string& applicationId, std::wstring program)
    : applicationId_(applicationId), program_(std::move(program))
{
}

bool CopyScriptLink::CopyRuns() const
{
    HANDLE existing = OpenMutexW(SYNCHRONIZE, FALSE, (L"Local\\" + Widen(applicationId_)).c_str());
    if (!existing)
        return false;
    CloseHandle(existing);
    return true;
}

os::ScriptReply CopyScriptLink::Send(os::ScriptVerb verb, const os::ScriptMap& request)
{
    const ULONGLONG asked = GetTickCount64();
    for (;;) {
        os::ScriptReply reply;
        {
            SingleCopy copy(applicationId_);
            switch (copy.Ask(os::EncodeScriptRequest(verb, request))) {
            case CopyAsked::NoCopy:
                return Reply(Outcome::NoCopy);
            case CopyAsked::Silent:
                return Reply(Outcome::NoAnswer, "program už v tomto sezení běží, ale neodpovídá.");
            case CopyAsked::Answered:
                reply = FromCopyReply(copy.Reply());
                break;
            }
        }
        if (reply.outcome != Outcome::Starting || GetTickCount64() - asked > StartingWaitMs)
            return reply;
        Sleep(AskAgainMs);
    }
}

std::wstring ThisExecutable()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring QuoteArgument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows them: then each is doubled and the quote
        // escaped.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\'); // before the closing quote
    quoted += L'"';
    return quoted;
}

Launched LaunchProgram(const std::wstring& path, const std::vector<std::string>& arguments,
                       const std::string& applicationId)
{
    Launched launched;
    if (path.empty()) {
        launched.failure = "program se nepodařilo spustit.";
        return launched;
    }
    std::wstring commandLine = QuoteArgument(path);
    for (const std::string& argument : arguments)
        commandLine += L" " + QuoteArgument(Widen(argument));
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inheritable, OPEN_EXISTING, 0, nullptr);
    SIZE_T attributesSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attributesSize);
    std::string attributes(attributesSize, '\0');
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    const bool listed = nothing != INVALID_HANDLE_VALUE && InitializeProcThreadAttributeList(list, 1, 0, &attributesSize) &&
                        UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &nothing, sizeof(nothing),
                                                  nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    if (listed) {
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = nothing;
        startup.StartupInfo.hStdOutput = nothing;
        startup.StartupInfo.hStdError = nothing;
        startup.lpAttributeList = list;
    }
    PROCESS_INFORMATION process{};
    const BOOL created = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, listed ? TRUE : FALSE,
                                        listed ? EXTENDED_STARTUPINFO_PRESENT : 0, nullptr, nullptr,
                                        &startup.StartupInfo, &process);
    if (listed)
        DeleteProcThreadAttributeList(list);
    if (nothing != INVALID_HANDLE_VALUE)
        CloseHandle(nothing);
    if (!created) {
        launched.failure = "program se nepodařilo spustit.";
        return launched;
    }
    CloseHandle(process.hThread);
    launched.processId = process.dwProcessId;
    const std::wstring channelClass = Widen(applicationId) + L".Channel";
    const ULONGLONG started = GetTickCount64();
    launched.failure = "spuštěný program se neohlásil.";
    while (GetTickCount64() - started < StartingWaitMs) {
        HWND channel = FindWindowExW(HWND_MESSAGE, nullptr, channelClass.c_str(), nullptr);
        DWORD owner = 0;
        if (channel)
            GetWindowThreadProcessId(channel, &owner);
        if (channel && owner == process.dwProcessId) {
            launched.outcome = Launched::Outcome::Serving;
            launched.failure.clear();
            break;
        }
        if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(AskAgainMs)) == WAIT_OBJECT_0) {
            DWORD status = 1;
            GetExitCodeProcess(process.hProcess, &status);
            launched.outcome = Launched::Outcome::Ended;
            launched.exitStatus = static_cast<int>(status);
            launched.failure.clear();
            break;
        }
    }
    CloseHandle(process.hProcess);
    return launched;
}

bool CopyScriptLink::StartProgram(std::string& failure)
{
    const Launched launched = LaunchProgram(program_.empty() ? ThisExecutable() : program_, {}, applicationId_);
    switch (launched.outcome) {
    case Launched::Outcome::Serving:
        startedProcess_ = launched.processId;
        return true;
    case Launched::Outcome::Ended:
        // It found another copy that started meanwhile, and handed over to it.
        if (CopyRuns())
            return true;
        failure = "spuštěný program se neohlásil.";
        return false;
    case Launched::Outcome::Failed:
        break;
    }
    failure = launched.failure;
    return false;
}

void CopyScriptLink::EndStartedProgram()
{
    if (startedProcess_ == 0)
        return;
    // The started copy's visible top-level windows: its main window is the one whose close box
    // ends the program; a hidden window of it takes no close.
    struct Search {
        DWORD process;
        std::vector<HWND> windows;
    } search{startedProcess_, {}};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* found = reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == found->process && IsWindowVisible(window) && GetWindow(window, GW_OWNER) == nullptr)
                found->windows.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    for (HWND window : search.windows)
        PostMessageW(window, WM_CLOSE, 0, 0);
    startedProcess_ = 0;
}

} // namespace win32ui
