#include "platform/win32ui/ConsoleAnswer.h"

#include "platform/os/Utf8.h"
#include "platform/win32ui/WideText.h"
#include "platform/win32ui/WinApi.h"

namespace win32ui {

namespace {

// The bytes a redirected output gets: in the output code page of the console this process has
// (what `type` and the other console programs read a file back in), else UTF-8. Characters the
// code page lacks come out as the system's best fit.
std::string RedirectedBytes(const std::string& text)
{
    const UINT codePage = GetConsoleOutputCP(); // 0 without a console of this process's own
    if (codePage == 0 || codePage == CP_UTF8)
        return text;
    const std::wstring wide = Widen(text);
    const int size = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                         nullptr);
    if (size <= 0)
        return text;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// Writes the whole text to a console or to a file or pipe; whether it all went. A console or
// another character device (a terminal, under wine) is shown the text's control characters as
// escapes, not made to obey them: a status carries the alarm's message, which another program
// may have filled with them. A pipe or a file gets the text exactly, in RedirectedBytes' code page.
bool WriteAll(HANDLE handle, const std::string& original)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_UNKNOWN)
        return false;
    const std::string text = type == FILE_TYPE_CHAR ? os::WithVisibleControls(original) : original;
    DWORD mode = 0;
    if (type == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode)) {
        const std::wstring wide = Widen(text);
        DWORD written = 0;
        return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
               written == wide.size();
    }
    const std::string bytes = RedirectedBytes(text);
    std::size_t at = 0;
    while (at < bytes.size()) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &written, nullptr) ||
            written == 0)
            return false;
        at += written;
    }
    return true;
}

} // namespace

std::vector<std::string> ProgramArguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Narrow(wide[i]));
    LocalFree(wide);
    return arguments;
}

bool WriteToStandardHandle(const std::string& text, AnswerKind kind)
{
    return WriteAll(GetStdHandle(kind == AnswerKind::Error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE), text);
}

AnswerShownOn ShowAnswer(const std::string& text, AnswerKind kind)
{
    const DWORD which = kind == AnswerKind::Error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    // A handle given at the start: redirected output, or the terminal wine was started from.
    if (WriteAll(GetStdHandle(which), text))
        return AnswerShownOn::Console;
    // Started from a console window: the answer goes there, after the prompt it already shows.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
        const bool written = WriteAll(console, text);
        if (console != INVALID_HANDLE_VALUE)
            CloseHandle(console);
        FreeConsole();
        if (written)
            return AnswerShownOn::Console;
    }
    std::string shown = os::WithVisibleControls(text);
    while (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    MessageBoxW(nullptr, Widen(shown).c_str(), L"Tavenor",
                MB_OK | MB_SETFOREGROUND | (kind == AnswerKind::Error ? MB_ICONERROR : MB_ICONINFORMATION));
    return AnswerShownOn::Box;
}

} // namespace win32ui
