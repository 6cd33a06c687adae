#pragma once

#include <string>
#include <string_view>

#include "platform/os/DesktopNotices.h"

namespace win32ui {

// Which of a notice's actions the user chose on its toast, read back from the arguments the
// toast's XML gives each of them (the toast's body counts as its first action).
enum class ToastChoice { None, Action, SecondAction, ThirdAction };

// The toast of a notice, in the toast schema of Windows 10: the summary and the body as its two
// lines, and a button for each action the notice has. A notice with actions asks something of
// the user, so it comes in the alarm scenario: it stays on screen until one is chosen, rather
// than going into the notification centre after a few seconds. Its sound is the ordinary notice
// sound once, not the scenario's looping alarm: the alarm's own sound comes when the alarm does.
// Text is escaped for XML; characters XML cannot carry at all (C0 controls) are left out.
std::string ToastXml(const os::UrgentNotice& notice);

ToastChoice ToastChoiceOf(std::wstring_view arguments);

} // namespace win32ui
