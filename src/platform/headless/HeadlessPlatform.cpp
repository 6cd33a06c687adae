#include "platform/headless/HeadlessPlatform.h"

namespace headless {

HeadlessPlatform::HeadlessPlatform()
{
    sysutils::InstallClock(&loop);
    vcl::InstallEventLoop(&loop);
    vcl::InstallWidgetSet(&user);
    tray::InstallTrayHost(&user);
    os::Install<media::SoundSystem>(&sound);
    os::Install<os::PowerService>(&power);
    os::InstallScriptChannel(&scripts);
    os::Install<os::SleepInhibitor>(&sleepInhibitor);
    os::Install<os::WakeTimer>(&wakeTimer);
    os::Install<os::LoginStart>(&loginStart);
    os::Install<os::DesktopNotices>(&notices);
}

HeadlessPlatform::~HeadlessPlatform()
{
    os::InstallScriptChannel(nullptr);
    os::Install<os::LoginStart>(nullptr);
    os::Install<os::WakeTimer>(nullptr);
    os::Install<os::SleepInhibitor>(nullptr);
    os::Install<os::DesktopNotices>(nullptr);
    os::Install<os::PowerService>(nullptr);
    os::Install<media::SoundSystem>(nullptr);
    tray::InstallTrayHost(nullptr);
    vcl::InstallWidgetSet(nullptr);
    vcl::InstallEventLoop(nullptr);
    sysutils::InstallClock(nullptr);
}

void HeadlessPlatform::UsePowerService(os::PowerService* service)
{
    os::Install<os::PowerService>(service ? service : &power);
}

} // namespace headless
