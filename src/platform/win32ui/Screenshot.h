#pragma once

#include <string>

#include "platform/win32ui/Pictures.h"
#include "platform/win32ui/WinApi.h"

namespace win32ui {

// What is on the screen in a rectangle, as the user sees it (other windows in front included).
Pixels GrabScreen(const RECT& area);
// A window with its frame and caption, from the screen.
Pixels GrabWindow(HWND window);

// A PNG file of the pixels (RGB, stored without compression: no library needed). False when the
// file cannot be written.
bool SavePng(const Pixels& pixels, const std::string& path);

} // namespace win32ui
