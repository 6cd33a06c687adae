#include "platform/os/PowerService.h"

#include <stdexcept>

namespace os {

namespace {

// Installed once by the backend (logind in the real program, a fake in the tests); not owned.
PowerService* installedPowerService = nullptr;

} // namespace

void InstallPowerService(PowerService* service)
{
    installedPowerService = service;
}

PowerService& CurrentPowerService()
{
    if (!installedPowerService)
        throw std::logic_error("no power service is installed");
    return *installedPowerService;
}

} // namespace os
