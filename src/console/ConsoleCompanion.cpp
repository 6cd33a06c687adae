#include "console/ConsoleCompanion.h"

#include "app/CommandLine.h"
#include "app/ScriptClient.h"
#include "platform/os/DiagnosticLog.h"
#include "platform/win32ui/ConsoleAnswer.h"
#include "platform/win32ui/CopyScriptLink.h"

namespace tavenor {

namespace {

using win32ui::AnswerKind;

void Print(const std::string& text, AnswerKind kind)
{
    if (!text.empty())
        win32ui::WriteToStandardHandle(text, kind);
}

} // namespace

std::wstring WindowProgramBeside(const std::wstring& executable)
{
    const std::size_t slash = executable.find_last_of(L"\\/");
    return (slash == std::wstring::npos ? std::wstring() : executable.substr(0, slash + 1)) + L"tavenor.exe";
}

int RunConsoleCompanion(const std::vector<std::string>& arguments)
{
    const std::wstring program = WindowProgramBeside(win32ui::ThisExecutable());
    // --ladit is the window program's: it goes on with a plain start, and is no fault here.
    std::vector<std::string> rest = arguments;
    os::TakeLogSwitch(rest, nullptr);
    const CommandLine line = ParseCommandLine(rest);
    switch (line.kind) {
    case CommandLine::Kind::Answer:
        Print(line.text, AnswerKind::Information);
        return 0;
    case CommandLine::Kind::Wrong:
        Print(WrongCommandLineText(line.text), AnswerKind::Error);
        return WrongUsageStatus;
    case CommandLine::Kind::Request: {
        win32ui::CopyScriptLink link(ApplicationId, program);
        const ScriptRun run = RunScriptRequest(line.verb, line.request, link);
        Print(run.out, AnswerKind::Information);
        Print(run.err, AnswerKind::Error);
        return run.status;
    }
    case CommandLine::Kind::Start:
        break;
    }
    const win32ui::Launched launched = win32ui::LaunchProgram(program, arguments, ApplicationId);
    switch (launched.outcome) {
    case win32ui::Launched::Outcome::Serving:
        return 0;
    case win32ui::Launched::Outcome::Ended:
        return launched.exitStatus;
    case win32ui::Launched::Outcome::Failed:
        break;
    }
    Print("Tavenor: " + launched.failure + "\n", AnswerKind::Error);
    return 1;
}

} // namespace tavenor
