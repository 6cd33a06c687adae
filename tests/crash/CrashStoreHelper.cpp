// Runs the headless program with an armed alarm-clock alarm and closes its main window over and
// over, storing the alarm and the colour with the two states of CrashStoreHelper.h in turn, until
// it is killed. Says "ready" on stdout once both states have been stored once. With --registry
// the alarm goes to the system's registry (Windows) under the given user's key instead of the hive.
//   crash_store_helper PROGRAM_FOLDER CONFIG_FOLDER [--registry USER]

#include <cstdio>
#include <string>

#include "crash/CrashStoreHelper.h"
#include "crash/SystemRegistry.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/os/ProgramFolders.h"
#include "platform/os/UserName.h"
#include "platform/vcl/Application.h"
#include "ui/Startup.h"
#include "ui/Tavenor.h"

int main(int argc, char** argv)
{
    const bool registry = argc == 5 && std::string(argv[3]) == "--registry";
    if (argc != 3 && !registry) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER CONFIG_FOLDER [--registry USER]\n", argv[0]);
        return 2;
    }
    if (registry && !tavenor::crash::UseTheSystemRegistry()) {
        std::fprintf(stderr, "%s: this system has no registry\n", argv[0]);
        return 2;
    }
    headless::HeadlessPlatform platform;
    os::InstallFoldersForTesting(os::ProgramFolders{argv[1], argv[1], argv[2]});
    os::SetUserNameForTesting(std::string(registry ? argv[4] : "alice"));
    platform.user.SetBoxResponder([](const headless::ShownBox& box) {
        std::fprintf(stderr, "box: %s: %s\n", box.caption.c_str(), box.text.c_str());
        return 1;
    });
    tavenor::CreateProgram();
    vcl::Application->BeginRun();

    tavenor::TForm1& main = *tavenor::Form1;
    tavenor::AlarmRecord& record = main.Record();
    record.Armed = true;
    record.AtSetTime = true;
    record.WarningLead = 5.0 / 1440;
    record.ArmedAt = 46378.5;
    for (long round = 0;; ++round) {
        const tavenor::crash::StoredState state = tavenor::crash::State(static_cast<int>(round % 2));
        record.AlarmAt = state.alarmAt;
        record.AlarmMessage = state.message;
        record.AlarmSound = state.alarmSound;
        record.WarningPending = state.warningPending;
        record.Kind = state.kind;
        main.SetColour(state.colour);
        vcl::TCloseAction action = vcl::TCloseAction::caHide;
        main.FormClose(action);
        if (round == 1) {
            const std::string ready = tavenor::crash::ReadyLine;
            if (std::fwrite(ready.data(), 1, ready.size(), stdout) != ready.size() || std::fflush(stdout) != 0)
                return 1;
        }
    }
}
