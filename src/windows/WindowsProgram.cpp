#include "windows/WindowsProgram.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ScriptClient.h"
#include "platform/mci/MciSoundDevice.h"
#include "platform/os/DiagnosticLog.h"
#include "platform/win32/SystemDiagnosticLog.h"
#include "platform/win32/Win32LoginStart.h"
#include "platform/win32/Win32SleepInhibitor.h"
#include "platform/win32/Win32WakeTimer.h"
#include "platform/win32/WindowsRegistryStore.h"
#include "platform/os/ProgramFolders.h"
#include "platform/win32ui/AppUserModelId.h"
#include "platform/win32ui/ConsoleAnswer.h"
#include "platform/win32ui/CopyScriptChannel.h"
#include "platform/win32ui/CopyScriptLink.h"
#include "platform/win32ui/SingleCopy.h"
#include "platform/win32ui/ToastNotices.h"
#include "platform/win32ui/WideText.h"
#include "platform/win32ui/Win32Platform.h"
#include "ui/Startup.h"

namespace tavenor {

namespace {

// The box of a later start whose first copy does not answer: what is wrong, and the way out.
const std::string OtherCopySilentWhatToDo =
    std::string(OtherCopySilentText) +
    "\n\nUkončete běžící Tavenor ve Správci úloh (Ctrl+Shift+Esc, proces „tavenor.exe“) a spusťte jej znovu.";

} // namespace

int RunWindowsProgram(HINSTANCE instance, const os::Win32PowerCalls& powerCalls)
{
    std::vector<std::string> arguments = win32ui::ProgramArguments();
    // The diagnostic log, when asked for, from the start; it goes with any command line.
    os::SystemDiagnosticLog diagnostics;
    std::optional<os::InstallScope<os::DiagnosticLog>> logging;
    if (os::TakeLogSwitch(arguments, std::getenv("TAVENOR_DEBUG")))
        logging.emplace(diagnostics);
    const CommandLine line = ParseCommandLine(arguments);
    switch (line.kind) {
    case CommandLine::Kind::Answer:
        win32ui::ShowAnswer(line.text, win32ui::AnswerKind::Information);
        return 0;
    case CommandLine::Kind::Wrong:
        win32ui::ShowAnswer(WrongCommandLineText(line.text), win32ui::AnswerKind::Error);
        return WrongUsageStatus;
    case CommandLine::Kind::Request: {
        win32ui::CopyScriptLink link(ApplicationId);
        const ScriptRun run = RunScriptRequest(line.verb, line.request, link);
        if (!run.out.empty())
            win32ui::ShowAnswer(run.out, win32ui::AnswerKind::Information);
        if (!run.err.empty())
            win32ui::ShowAnswer(run.err, win32ui::AnswerKind::Error);
        return run.status;
    }
    case CommandLine::Kind::Start:
        break;
    }

    win32ui::SingleCopy copy(ApplicationId);
    switch (copy.TakeSession()) {
    case win32ui::CopyClaim::ThisCopyRuns:
        os::Log("single copy", "this copy is the session's");
        break;
    case win32ui::CopyClaim::OtherCopyAnswered:
        os::Log("single copy", "another copy runs and answered: this one ends");
        if (!copy.Reply().text.empty())
            win32ui::ShowAnswer(copy.Reply().text, copy.Reply().exitStatus == 0 ? win32ui::AnswerKind::Information
                                                                                 : win32ui::AnswerKind::Error);
        return copy.Reply().exitStatus;
    case win32ui::CopyClaim::OtherCopySilent:
        os::Log("single copy", "another copy holds the session but does not answer: this one ends");
        MessageBoxW(nullptr, win32ui::Widen(OtherCopySilentWhatToDo).c_str(), L"Tavenor",
                    MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
        return 1;
    }

    // The shell knows the running copy by the program's id, in the taskbar and on its toasts,
    // with the name and the picture beside this executable: set before any window is made.
    win32ui::UseAppUserModelId(win32ui::ProgramAppUserModelId, L"Tavenor",
                               win32ui::Widen(os::ProgramFilePath(os::ProgramFile::ApplicationIcon)));
    // Scripts' requests come over the same window as the later starts.
    win32ui::CopyScriptChannel scripts(copy);
    os::InstallScriptChannel(&scripts);
    win32ui::Win32Platform platform(instance);
    media::MciSoundSystem sound;
    os::InstallScope soundInstalled(sound);
    os::Win32PowerService power(powerCalls);
    os::InstallScope powerInstalled(power);
    // The saved alarm in the registry itself; the hive file is the Linux build's.
    os::InstallRegistryStore(os::WindowsRegistryStoreFactory());
    // What the system does for the alarm: no sleep while a power action waits, a wake for a
    // budík, a start at login while the saved alarm is pending.
    os::Win32SleepInhibitor sleepInhibitor;
    os::InstallScope sleepInstalled(sleepInhibitor);
    os::Win32WakeTimer wakeTimer;
    os::InstallScope wakeInstalled(wakeTimer);
    os::Win32LoginStart loginStart;
    os::InstallScope loginInstalled(loginStart);

    const int exitCode = RunProgram();
    os::InstallRegistryStore({});
    os::InstallScriptChannel(nullptr);
    return exitCode;
}

} // namespace tavenor
