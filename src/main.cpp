// Tavenor: the real program, on the Qt backend with GStreamer sound and systemd-logind.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ScriptClient.h"
#include "platform/gstreamer/GstSoundSystem.h"
#include "platform/logind/LogindPowerService.h"
#include "platform/logind/LogindSleepInhibitor.h"
#include "platform/os/DiagnosticLog.h"
#include "platform/os/ProgramFolders.h"
#include "platform/os/Utf8.h"
#include "platform/posix/SystemDiagnosticLog.h"
#include "platform/posix/XdgLoginStart.h"
#include "platform/qt/BusScriptLink.h"
#include "platform/qt/QtPlatform.h"
#include "platform/systemd/SystemdWakeTimer.h"
#include "ui/Startup.h"

namespace {

// Writes a text of the command line's. A status carries the alarm's message, which any caller on
// the session bus, or a saved alarm, may have filled with control characters: on a terminal they
// are shown as escapes ("\e]0;…"), not obeyed. A pipe or a file gets the text exactly, for the
// script that reads it (the manual page says so).
void Print(const std::string& text, std::FILE* stream)
{
    const std::string shown = ::isatty(::fileno(stream)) ? os::WithVisibleControls(text) : text;
    std::fwrite(shown.data(), 1, shown.size(), stream);
}

} // namespace

int main(int argc, char** argv)
{
    // The command line is read before anything is started: its answers, its faults and its
    // requests need no display.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The diagnostic log, when asked for, from the start: it is not one of the command line's
    // requests, and may go with any of them.
    os::SystemDiagnosticLog diagnostics;
    std::optional<os::InstallScope<os::DiagnosticLog>> logging;
    if (os::TakeLogSwitch(arguments, std::getenv("TAVENOR_DEBUG")))
        logging.emplace(diagnostics);
    const tavenor::CommandLine line = tavenor::ParseCommandLine(arguments, qtbackend::ToolkitOptions());
    switch (line.kind) {
    case tavenor::CommandLine::Kind::Answer:
        Print(line.text, stdout);
        return 0;
    case tavenor::CommandLine::Kind::Wrong:
        Print(tavenor::WrongCommandLineText(line.text), stderr);
        return tavenor::WrongUsageStatus;
    case tavenor::CommandLine::Kind::Request: {
        qtbackend::BusScriptLink link(argc, argv, tavenor::ApplicationId);
        const tavenor::ScriptRun run = tavenor::RunScriptRequest(line.verb, line.request, link);
        Print(run.out, stdout);
        Print(run.err, stderr);
        // Ended without the static destructors: Qt's D-Bus thread may still be handling the bus's
        // last messages (an error reply's report, the bus's own signals) while they run, and
        // then writes warnings about types that are already gone to our standard error.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(run.status);
    }
    case tavenor::CommandLine::Kind::Start:
        break;
    }

    qtbackend::QtPlatform platform(argc, argv);
    // One copy per session: a later start shows the running copy's window and ends, storing nothing.
    switch (platform.TakeSession(tavenor::ApplicationId)) {
    case qtbackend::CopyClaim::ThisCopyRuns:
        os::Log("single copy", "this copy is the session's");
        break;
    case qtbackend::CopyClaim::OtherCopyRaised:
        os::Log("single copy", "another copy runs and was raised: this one ends");
        return 0;
    case qtbackend::CopyClaim::OtherCopySilent:
        os::Log("single copy", "another copy holds the session but does not answer: this one ends");
        std::fputs(tavenor::OtherCopySilentText, stderr);
        std::fputc('\n', stderr);
        return 1;
    case qtbackend::CopyClaim::Refused:
        os::Log("single copy", "refused: " + platform.SessionRefusal());
        // Running without knowing would let two copies fire one saved alarm.
        std::fprintf(stderr, "Tavenor: nelze bezpečně ověřit, že program v tomto sezení už neběží, proto se nespustí: %s.\n",
                     platform.SessionRefusal().c_str());
        return 1;
    }

    platform.SetApplicationIcon(os::ProgramFilePath(os::ProgramFile::ApplicationIcon));
    platform.ShowNoticesOnTheDesktop(tavenor::ApplicationId);
    media::GstSoundSystem sound(tavenor::ApplicationId);
    os::InstallScope soundInstalled(sound);
    os::LogindPowerService power;
    os::InstallScope powerInstalled(power);
    os::InstallScriptChannel(&platform.ScriptRequests());
    // What the system does for the alarm: no sleep while a power action waits, a wake for a
    // budík, a start at login while the saved alarm is pending.
    os::LogindSleepInhibitor sleepInhibitor;
    os::InstallScope sleepInstalled(sleepInhibitor);
    os::SystemdWakeTimer wakeTimer;
    os::InstallScope wakeInstalled(wakeTimer);
    os::XdgLoginStart loginStart;
    os::InstallScope loginInstalled(loginStart);

    const int exitCode = tavenor::RunProgram(line.start);
    os::InstallScriptChannel(nullptr);
    return exitCode;
}
