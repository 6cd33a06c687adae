/*
 * Holds one process-wide pointer to the login starter, which stays null until one is installed.
 */
#include "platform/os/LoginStart.h"

namespace os {

namespace {

LoginStart* installedLoginStart = nullptr;

} // namespace

void InstallLoginStart(LoginStart* loginStart)
{
    installedLoginStart = loginStart;
}

LoginStart* InstalledLoginStart()
{
    return installedLoginStart;
}

} // namespace os
