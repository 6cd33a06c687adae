/*
 * Starts and ends the program around a test, and runs its message loop while the test waits for
 * something. Everything happens on one thread: waiting in RunUntil dispatches messages, and timers
 * without a window call back from there or from a system dialog's own loop. That lets a test leave
 * an action for later and then open a modal dialog which the action will operate. Pending actions
 * are kept in two maps by timer id, until their timer has run them, their wait has expired or
 * EndProgram drops them.
 */
#include "Win32Program.h"

#include <filesystem>
#include <map>

#include "platform/vcl/Application.h"
#include "platform/win32ui/Screenshot.h"
#include "platform/win32ui/WindowPeer.h"
#include "ui/Startup.h"

namespace tavenor::testing {

namespace {

namespace fs = std::filesystem;

// One wait for a window to appear; giveUpAt is a time of GetTickCount64, in milliseconds.
struct Watch {
    std::wstring caption;
    std::function<void(HWND)> action;
    ULONGLONG giveUpAt = 0;
};
std::map<UINT_PTR, Watch> watches;
std::map<UINT_PTR, std::function<void()>> delayed;

// Passed through EnumThreadWindows by address, so it only has to live for that call. A null
// className accepts every class.
struct FindRequest {
    const std::wstring* caption;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK CheckWindow(HWND window, LPARAM data)
{
    auto& request = *reinterpret_cast<FindRequest*>(data);
    if (!IsWindowVisible(window))
        return TRUE;
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (request.className && std::wstring(className) != request.className)
        return TRUE;
    // An empty caption stands for a popup menu, whose window class is #32768, and not for a window
    // without a title. Other captions must match in full.
    if (request.caption->empty() ? std::wstring(className) == L"#32768" : TextOf(window) == *request.caption) {
        request.found = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK WatchTick(HWND, UINT, UINT_PTR id, DWORD)
{
    const auto found = watches.find(id);
    if (found == watches.end())
        return;
    HWND window = FindOwnWindow(found->second.caption);
    // The timer keeps ticking until the window is found or the time is up. After the time is up
    // the wait ends without running its action, so the test has to notice that itself.
    if (!window && GetTickCount64() < found->second.giveUpAt)
        return;
    KillTimer(nullptr, id);
    // The timer and the entry are gone before the action runs. An action may dispatch messages or
    // add further waits, and would otherwise be started again by the next tick.
    const Watch watch = std::move(found->second);
    watches.erase(found);
    if (window)
        watch.action(window);
}

void CALLBACK DelayedTick(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    const auto found = delayed.find(id);
    if (found == delayed.end())
        return;
    // Moved out and erased first, for the same reason as in WatchTick: the action may call After
    // itself.
    const std::function<void()> action = std::move(found->second);
    delayed.erase(found);
    action();
}

} // namespace

void After(int milliseconds, std::function<void()> action)
{
    // Without a window SetTimer picks the id itself. Storing the action afterwards is early
    // enough, because the callback cannot run before this thread dispatches messages.
    const UINT_PTR id = SetTimer(nullptr, 0, static_cast<UINT>(milliseconds), DelayedTick);
    delayed[id] = std::move(action);
}

HWND FindOwnWindow(const std::wstring& caption, const wchar_t* className)
{
    FindRequest request{&caption, className, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), CheckWindow, reinterpret_cast<LPARAM>(&request));
    if (!request.found && caption.empty()) {
        // A popup menu's window may belong to the system rather than to the thread.
        HWND menu = FindWindowW(L"#32768", nullptr);
        if (menu && IsWindowVisible(menu))
            request.found = menu;
    }
    return request.found;
}

void Settle(int milliseconds)
{
    RunUntil([] { return false; }, milliseconds);
}

// The condition is tried before any message is handled and once more when the time is up. Between
// those it is tried only after the queue has been emptied, so a state that lasts for just one
// message can be missed.
bool RunUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    while (!condition()) {
        const ULONGLONG now = GetTickCount64();
        if (now >= end)
            return condition();
        // Waits at most 50 milliseconds at a time, so a condition that changes without a message
        // is still noticed. With 20 left, it waits 20.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 50)), QS_ALLINPUT);
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

void WhenWindowAppears(const std::wstring& caption, std::function<void(HWND)> action, int timeoutMs)
{
    // A thread timer: every loop of the thread dispatches it, the system's own ones too.
    const UINT_PTR id = SetTimer(nullptr, 0, 50, WatchTick);
    watches[id] = Watch{caption, std::move(action), GetTickCount64() + static_cast<ULONGLONG>(timeoutMs)};
}

std::wstring TextOf(HWND window)
{
    // Holds 1023 characters; a longer text is cut off.
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

RECT PlaceIn(HWND window, HWND origin)
{
    RECT place{};
    GetWindowRect(window, &place);
    // The rectangle is mapped as two points, its top left and bottom right corners, from the
    // screen to the client area of origin.
    MapWindowPoints(nullptr, origin, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

std::string KeepScreenshot(const RECT& area, const std::string& name)
{
    const fs::path folder = fs::path(TAVENOR_TEST_OUTPUT_DIR) / "screenshots";
    // An error here is not reported by itself: without the folder, saving fails and the
    // expectation below tells of it.
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    const std::string path = (folder / (name + ".png")).string();
    EXPECT_TRUE(win32ui::SavePng(win32ui::GrabScreen(area), path)) << "the screenshot " << path << " was not written";
    return path;
}

std::string KeepScreenshot(HWND window, const std::string& name)
{
    RECT area{};
    GetWindowRect(window, &area);
    return KeepScreenshot(area, name);
}

HWND Window(const vcl::TControl& control)
{
    return win32ui::HandleOf(control);
}

std::unique_ptr<os::TemporaryProgramFolders> StartProgram()
{
    auto folders = std::make_unique<os::TemporaryProgramFolders>("tavenor-win32", "alice");
    const fs::path data = fs::path(TAVENOR_SOURCE_DIR) / "data";
    // The data is in the program's folder before CreateProgram runs.
    for (const char* name : {"names.dat", "bmp", "glyphs"})
        folders->CopyIntoProgramFolder((data / name).string(), name);
    CreateProgram();
    vcl::Application->BeginRun();
    Settle(300);
    return folders;
}

// The pending actions go first: they may hold references to a test's locals or use Form1, and the
// Settle below would still run them. The folders go last, after the program is destroyed and its
// remaining messages are handled.
void EndProgram(std::unique_ptr<os::TemporaryProgramFolders>& folders)
{
    for (auto& [id, watch] : watches)
        KillTimer(nullptr, id);
    watches.clear();
    for (auto& [id, action] : delayed)
        KillTimer(nullptr, id);
    delayed.clear();
    DestroyProgram();
    Settle(50);
    folders.reset();
}

void Win32ProgramTest::SetUp()
{
    folders = StartProgram();
}

void Win32ProgramTest::TearDown()
{
    EndProgram(folders);
}

} // namespace tavenor::testing
