#include "platform/win32/Win32SleepInhibitor.h"

namespace os {

void Win32SleepInhibitor::Hold(const std::string& reason)
{
    // The new request is set before the old one is cleared.
    auto next = std::make_unique<Win32PowerRequest>(calls_, reason);
    held_ = std::move(next);
}

void Win32SleepInhibitor::Release()
{
    held_.reset();
}

} // namespace os
