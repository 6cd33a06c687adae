// Tavenor: the real program, on the Qt backend with GStreamer sound and systemd-logind.

#include "platform/gstreamer/GstSoundSystem.h"
#include "platform/logind/LogindPowerService.h"
#include "platform/os/ProgramFolders.h"
#include "platform/qt/QtPlatform.h"
#include "ui/Startup.h"

int main(int argc, char** argv)
{
    qtbackend::QtPlatform platform(argc, argv);
    platform.SetApplicationIcon(os::ProgramFilePath(os::ProgramFile::ApplicationIcon));
    media::GstSoundSystem sound;
    media::InstallSoundSystem(&sound);
    os::LogindPowerService power;
    os::InstallPowerService(&power);

    const int exitCode = tavenor::RunProgram();

    os::InstallPowerService(nullptr);
    media::InstallSoundSystem(nullptr);
    return exitCode;
}
