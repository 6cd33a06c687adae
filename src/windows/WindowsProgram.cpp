#include "windows/WindowsProgram.h"

#include <string>

#include "app/CommandLine.h"
#include "platform/mci/MciSoundDevice.h"
#include "platform/win32/Win32LoginStart.h"
#include "platform/win32/Win32SleepInhibitor.h"
#include "platform/win32/Win32WakeTimer.h"
#include "platform/win32/WindowsRegistryStore.h"
#include "platform/win32ui/ConsoleAnswer.h"
#include "platform/win32ui/SingleCopy.h"
#include "platform/win32ui/WideText.h"
#include "platform/win32ui/Win32Platform.h"
#include "ui/Startup.h"

namespace tavenor {

int RunWindowsProgram(HINSTANCE instance, const os::Win32PowerCalls& powerCalls)
{
    if (const auto answer = CommandLineAnswer(win32ui::ProgramArguments())) {
        win32ui::ShowAnswer(*answer, win32ui::AnswerKind::Information);
        return 0;
    }

    win32ui::SingleCopy copy(ApplicationId);
    switch (copy.TakeSession()) {
    case win32ui::CopyClaim::ThisCopyRuns:
        break;
    case win32ui::CopyClaim::OtherCopyAnswered:
        if (!copy.Reply().text.empty())
            win32ui::ShowAnswer(copy.Reply().text, copy.Reply().exitStatus == 0 ? win32ui::AnswerKind::Information
                                                                                 : win32ui::AnswerKind::Error);
        return copy.Reply().exitStatus;
    case win32ui::CopyClaim::OtherCopySilent:
        MessageBoxW(nullptr, win32ui::Widen(OtherCopySilentText).c_str(), L"Tavenor", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
        return 1;
    }

    win32ui::Win32Platform platform(instance);
    media::MciSoundSystem sound;
    media::InstallSoundSystem(&sound);
    os::Win32PowerService power(powerCalls);
    os::InstallPowerService(&power);
    // The saved alarm in the registry itself; the hive file is the Linux build's.
    os::InstallRegistryStore(os::WindowsRegistryStoreFactory());
    // What the system does for the alarm: no sleep while a power action waits, a wake for a
    // budík, a start at login while the saved alarm is pending.
    os::Win32SleepInhibitor sleepInhibitor;
    os::InstallSleepInhibitor(&sleepInhibitor);
    os::Win32WakeTimer wakeTimer;
    os::InstallWakeTimer(&wakeTimer);
    os::Win32LoginStart loginStart;
    os::InstallLoginStart(&loginStart);

    const int exitCode = RunProgram();

    os::InstallLoginStart(nullptr);
    os::InstallWakeTimer(nullptr);
    os::InstallSleepInhibitor(nullptr);
    os::InstallRegistryStore({});
    os::InstallPowerService(nullptr);
    media::InstallSoundSystem(nullptr);
    return exitCode;
}

} // namespace tavenor
