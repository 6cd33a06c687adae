/*
 * Keeps one process-wide pointer to the installed sleep inhibitor; installing another replaces it
 * without releasing any hold.
 */
#include "platform/os/SleepInhibitor.h"

namespace os {

namespace {

SleepInhibitor* installedSleepInhibitor = nullptr;

} // namespace

void InstallSleepInhibitor(SleepInhibitor* inhibitor)
{
    installedSleepInhibitor = inhibitor;
}

SleepInhibitor* InstalledSleepInhibitor()
{
    return installedSleepInhibitor;
}

} // namespace os
