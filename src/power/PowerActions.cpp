#include "power/PowerActions.h"

#include "app/AlarmRecord.h"
#include "platform/os/DiagnosticLog.h"
#include "platform/os/PowerService.h"
#include "power/PowerReason.h"

namespace tavenor {

namespace {

enum class Closing { MainWindowFirst, Nothing };

struct Action {
    os::PowerRequest request;
    Closing closing;
    const char* failure; // what did not happen
};

bool Lookup(std::int32_t kind, Action& action)
{
    switch (kind) {
    case atLogOff:
        action = {os::PowerRequest::LogOff, Closing::MainWindowFirst, "Uživatele se nepodařilo odhlásit."};
        return true;
    case atStandby:
        action = {os::PowerRequest::Standby, Closing::Nothing, "Úsporný režim se nepodařilo aktivovat."};
        return true;
    case atRestart:
        action = {os::PowerRequest::Restart, Closing::MainWindowFirst, "Počítač se nepodařilo restartovat."};
        return true;
    case atPowerOff:
        action = {os::PowerRequest::PowerOff, Closing::MainWindowFirst, "Počítač se nepodařilo vypnout."};
        return true;
    case atHibernate:
        action = {os::PowerRequest::Hibernate, Closing::MainWindowFirst, "Počítač se nepodařilo hybernizovat."};
        return true;
    default:
        return false;
    }
}

// What the program does once the box is closed, said so that a window that vanishes (or one that
// stays) does not surprise the user.
enum class Afterwards { ProgramEnds, ProgramStays, Silent };

void SayNotDone(PowerHost& host, const Action& action, const os::PowerOutcome& outcome, Afterwards afterwards)
{
    std::string text = std::string(action.failure) + "\n\nDůvod: " + PowerReason(outcome) + ".";
    if (afterwards == Afterwards::ProgramEnds)
        text += "\n\nProgram se nyní ukončí.";
    else if (afterwards == Afterwards::ProgramStays)
        text += "\n\nProgram zůstává spuštěný.";
    host.ShowPowerFailure(text, PowerFailureCaption);
}

// The request waits in the message loop, so a tick (or a tray command the loop delivers) can ask
// for another power action while one is still out. The machine is already on its way to the
// first one; a second request would only race it, so it is not made.
bool requestOut = false;

os::PowerOutcome RequestOnce(os::PowerRequest request)
{
    if (requestOut)
        return {os::PowerFailure::InProgress, {}};
    requestOut = true;
    struct Done {
        ~Done() { requestOut = false; }
    } done;
    return os::Required<os::PowerService>().Request(request);
}

} // namespace

bool EnableShutdownPrivilege()
{
    return os::Required<os::PowerService>().Reachable();
}

void RunPowerAction(std::int32_t kind, PowerHost& host)
{
    Action action{};
    if (!Lookup(kind, action))
        return;
    const bool privilege = EnableShutdownPrivilege();
    os::Log("power", "action " + std::to_string(kind) + (privilege ? ", power manager there" : ", no power manager"));
    if (kind == atHibernate && !privilege) {
        // Hibernation needs the power manager: without it nothing is closed and nothing asked.
        SayNotDone(host, action, {os::PowerFailure::ManagerAbsent, {}}, Afterwards::ProgramStays);
        return;
    }
    // The close handler stores the alarm and the colour and asks the application to end; a
    // failure in it leaves here before any request. The request comes while the program still
    // runs: the application ends only once the running handler has returned to the loop.
    if (action.closing == Closing::MainWindowFirst)
        host.CloseMainWindow();
    // Hibernation is not followed by a forced power-off: the machine is left as it resumes.
    const os::PowerOutcome outcome = RequestOnce(action.request);
    os::Log("power", "action " + std::to_string(kind) + (outcome.Done() ? " taken" : " not done: " + PowerReason(outcome)));
    if (!outcome.Done())
        SayNotDone(host, action, outcome,
                   action.closing == Closing::MainWindowFirst ? Afterwards::ProgramEnds : Afterwards::Silent);
}

} // namespace tavenor
