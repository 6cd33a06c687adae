// Tavenor: the real program, on the Qt backend with GStreamer sound and systemd-logind.

#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/gstreamer/GstSoundSystem.h"
#include "platform/logind/LogindPowerService.h"
#include "platform/os/ProgramFolders.h"
#include "platform/qt/QtPlatform.h"
#include "ui/Startup.h"

int main(int argc, char** argv)
{
    // "--help" and "--version" answer before anything is started, also without a display.
    if (const auto answer = tavenor::CommandLineAnswer(std::vector<std::string>(argv + 1, argv + argc))) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }

    qtbackend::QtPlatform platform(argc, argv);
    // One copy per session: a later start shows the running copy's window and ends, storing nothing.
    switch (platform.TakeSession(tavenor::ApplicationId)) {
    case qtbackend::CopyClaim::ThisCopyRuns:
        break;
    case qtbackend::CopyClaim::OtherCopyRaised:
        return 0;
    case qtbackend::CopyClaim::OtherCopySilent:
        std::fputs(tavenor::OtherCopySilentText, stderr);
        std::fputc('\n', stderr);
        return 1;
    case qtbackend::CopyClaim::Refused:
        // Running without knowing would let two copies fire one saved alarm.
        std::fprintf(stderr, "Tavenor: nelze bezpečně ověřit, že program v tomto sezení už neběží, proto se nespustí: %s.\n",
                     platform.SessionRefusal().c_str());
        return 1;
    }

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
