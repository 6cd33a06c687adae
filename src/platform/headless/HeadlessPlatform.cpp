#include "platform/headless/HeadlessPlatform.h"

namespace headless {

HeadlessPlatform::HeadlessPlatform()
{
    sysutils::InstallClock(&loop);
    vcl::InstallEventLoop(&loop);
    vcl::InstallWidgetSet(&user);
    tray::InstallTrayHost(&user);
    media::InstallSoundSystem(&sound);
    os::InstallPowerService(&power);
    os::InstallScriptChannel(&scripts);
    os::InstallSleepInhibitor(&sleepInhibitor);
    os::InstallWakeTimer(&wakeTimer);
    os::InstallLoginStart(&loginStart);
    os::InstallDesktopNotices(&notices);
}

HeadlessPlatform::~HeadlessPlatform()
{
    os::InstallScriptChannel(nullptr);
    os::InstallLoginStart(nullptr);
    os::InstallWakeTimer(nullptr);
    os::InstallSleepInhibitor(nullptr);
    os::InstallDesktopNotices(nullptr);
    os::InstallPowerService(nullptr);
    media::InstallSoundSystem(nullptr);
    tray::InstallTrayHost(nullptr);
    vcl::InstallWidgetSet(nullptr);
    vcl::InstallEventLoop(nullptr);
    sysutils::InstallClock(nullptr);
}

void HeadlessPlatform::UsePowerService(os::PowerService* service)
{
    os::InstallPowerService(service ? service : &power);
}

} // namespace headless
