// Tavenor on Windows: the same program on the native backend, with the system's sound, registry
// and power calls. A GUI program: it opens no console, and it takes no arguments.

#include "platform/mci/MciSoundDevice.h"
#include "platform/win32/Win32PowerService.h"
#include "platform/win32/WindowsRegistryStore.h"
#include "platform/win32ui/Win32Platform.h"
#include "ui/Startup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    win32ui::Win32Platform platform(instance);
    media::MciSoundSystem sound;
    media::InstallSoundSystem(&sound);
    os::Win32PowerService power;
    os::InstallPowerService(&power);
    // The saved alarm in the registry itself; the hive file is the Linux build's.
    os::InstallRegistryStore(os::WindowsRegistryStoreFactory());

    const int exitCode = tavenor::RunProgram();

    os::InstallRegistryStore({});
    os::InstallPowerService(nullptr);
    media::InstallSoundSystem(nullptr);
    return exitCode;
}
