// window_probe.exe: what a test of the whole Windows program asks of the desktop under wine.
//
//   window_probe.exe state CAPTION        prints "visible=V iconic=I foreground=F processes=N" for
//                                         the top-level window with the caption (V, I, F 0 or 1;
//                                         N the running processes named tavenor*.exe); exit 1
//                                         when there is no such window
//   window_probe.exe processes PREFIX     prints how many processes whose name begins so run
//   window_probe.exe minimize CAPTION     the window's minimize box, as the user presses it
//   window_probe.exe box CAPTION SECONDS  waits for a message box with the caption, prints its
//                                         text, presses its OK; exit 1 when none came
//   window_probe.exe text CAPTION         prints the text of each edit field of the shown
//                                         top-level window with the caption, one a line (the
//                                         message window's memo); exit 1 when there is none
//
// Output is UTF-8.

#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

void PrintUtf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int RunningCopies(const std::wstring& prefix = L"tavenor")
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    int copies = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (_wcsnicmp(entry.szExeFile, prefix.c_str(), prefix.size()) == 0)
            ++copies;
    CloseHandle(snapshot);
    return copies;
}

int State(const wchar_t* caption)
{
    HWND window = FindWindowW(nullptr, caption);
    if (!window)
        return 1;
    wchar_t line[128];
    std::swprintf(line, 128, L"visible=%d iconic=%d foreground=%d processes=%d", IsWindowVisible(window) ? 1 : 0,
                  IsIconic(window) ? 1 : 0, GetForegroundWindow() == window ? 1 : 0, RunningCopies());
    PrintUtf8(line);
    return 0;
}

int Minimize(const wchar_t* caption)
{
    HWND window = FindWindowW(nullptr, caption);
    if (!window)
        return 1;
    PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    return 0;
}

int AnswerBox(const wchar_t* caption, DWORD seconds)
{
    const ULONGLONG end = GetTickCount64() + seconds * 1000ULL;
    HWND box = nullptr;
    while (!(box = FindWindowW(L"#32770", caption))) {
        if (GetTickCount64() > end)
            return 1;
        Sleep(100);
    }
    wchar_t text[512] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 512); // the box's static text
    PrintUtf8(text);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return 0;
}

BOOL CALLBACK PrintEditText(HWND child, LPARAM found)
{
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    if (_wcsicmp(className, L"EDIT") == 0) {
        // Asked of the control itself: GetWindowText gives another process's control no text.
        DWORD_PTR length = 0;
        SendMessageTimeoutW(child, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length);
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        DWORD_PTR copied = 0;
        SendMessageTimeoutW(child, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 2000,
                            &copied);
        text.resize(static_cast<std::size_t>(copied));
        PrintUtf8(text);
        ++*reinterpret_cast<int*>(found);
    }
    return TRUE;
}

int EditText(const wchar_t* caption)
{
    HWND window = FindWindowW(nullptr, caption);
    if (!window || !IsWindowVisible(window))
        return 1;
    int found = 0;
    EnumChildWindows(window, PrintEditText, reinterpret_cast<LPARAM>(&found));
    return found > 0 ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return 2;
    const std::wstring verb = argv[1];
    if (verb == L"state")
        return State(argv[2]);
    if (verb == L"processes") {
        PrintUtf8(std::to_wstring(RunningCopies(argv[2])));
        return 0;
    }
    if (verb == L"minimize")
        return Minimize(argv[2]);
    if (verb == L"text")
        return EditText(argv[2]);
    if (verb == L"box")
        return AnswerBox(argv[2], argc > 3 ? static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)) : 30);
    return 2;
}
