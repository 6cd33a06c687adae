// close_window.exe CAPTION [SECONDS]: waits for a top-level window with the caption, asks it to
// close as its close box would (WM_CLOSE), and waits until it is gone. Exit status 0 when it
// closed, 1 when no such window came, 2 when it did not close. The package test uses it to end
// an installed Tavenor the way a user does, so that the program stores its state.

#include <windows.h>

#include <cwchar>

namespace {

HWND WaitForWindow(const wchar_t* caption, DWORD milliseconds)
{
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        if (HWND window = FindWindowW(nullptr, caption); window && IsWindowVisible(window))
            return window;
        if (GetTickCount64() > end)
            return nullptr;
        Sleep(100);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 1;
    const DWORD seconds = argc > 2 ? static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) : 30;
    HWND window = WaitForWindow(argv[1], seconds * 1000);
    if (!window)
        return 1;
    // Give the program a moment past its first show, as a user would.
    Sleep(1000);
    PostMessageW(window, WM_CLOSE, 0, 0);
    const ULONGLONG end = GetTickCount64() + seconds * 1000;
    while (IsWindow(window)) {
        if (GetTickCount64() > end)
            return 2;
        Sleep(100);
    }
    return 0;
}
