/*
 * Keeps one process-wide pointer to the installed wake timer; replacing it clears no timer already
 * set.
 */
#include "platform/os/WakeTimer.h"

namespace os {

namespace {

WakeTimer* installedWakeTimer = nullptr;

} // namespace

void InstallWakeTimer(WakeTimer* timer)
{
    installedWakeTimer = timer;
}

WakeTimer* InstalledWakeTimer()
{
    return installedWakeTimer;
}

} // namespace os
