#pragma once

// The whole program on the native Windows backend, as the Windows program starts it, in
// temporary folders: helpers to let the real message loop run, to act inside modal waits (the
// system's boxes and menus run loops of their own), to read native windows back, and to keep
// screenshots in the build tree.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/os/TemporaryProgramFolders.h"
#include "platform/vcl/Control.h"
#include "platform/win32ui/WinApi.h"
#include "platform/win32ui/Win32Platform.h"

namespace tavenor::testing {

// The one backend of the test run, made by the test's main.
win32ui::Win32Platform& Platform();

// Runs the real loop for a while.
void Settle(int milliseconds = 100);
// Runs the real loop until the condition holds or the time is up; whether it held.
bool RunUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Calls action once, from inside whatever loop runs (a box's, a menu's, a modal form's), as soon
// as a visible top-level window of this thread with the caption appears; an empty caption
// matches the first popup menu. Gives up silently after timeoutMs.
void WhenWindowAppears(const std::wstring& caption, std::function<void(HWND)> action, int timeoutMs = 8000);
// Calls action once, milliseconds from now, from inside whatever loop runs then.
void After(int milliseconds, std::function<void()> action);
HWND FindOwnWindow(const std::wstring& caption, const wchar_t* className = nullptr);

std::wstring TextOf(HWND window);
// A window's place relative to the client area of the window `origin`.
RECT PlaceIn(HWND window, HWND origin);

// Saves a window as it is on the screen into the build tree; returns the file's path.
std::string KeepScreenshot(HWND window, const std::string& name);
std::string KeepScreenshot(const RECT& area, const std::string& name);

// The program started as the Windows program starts it, in temporary folders of its own; and
// ended, with every action still waiting (WhenWindowAppears, After) dropped.
std::unique_ptr<os::TemporaryProgramFolders> StartProgram();
void EndProgram(std::unique_ptr<os::TemporaryProgramFolders>& folders);

class Win32ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<os::TemporaryProgramFolders> folders;
};

// The native window of a control.
HWND Window(const vcl::TControl& control);

} // namespace tavenor::testing
