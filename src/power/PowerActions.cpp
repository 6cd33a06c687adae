#include "power/PowerActions.h"

#include "app/AlarmRecord.h"
#include "platform/os/PowerService.h"

namespace tavenor {

namespace {

struct Action {
    os::PowerRequest request;
    bool closesMainWindow;
    const char* failure; // what did not happen
};

bool Lookup(std::int32_t kind, Action& action)
{
    switch (kind) {
    case atLogOff: action = {os::PowerRequest::LogOff, true, "Uživatele se nepodařilo odhlásit."}; return true;
    case atStandby: action = {os::PowerRequest::Standby, false, "Úsporný režim se nepodařilo aktivovat."}; return true;
    case atRestart: action = {os::PowerRequest::Restart, true, "Počítač se nepodařilo restartovat."}; return true;
    case atPowerOff: action = {os::PowerRequest::PowerOff, true, "Počítač se nepodařilo vypnout."}; return true;
    case atHibernate: action = {os::PowerRequest::Hibernate, true, "Počítač se nepodařilo hybernizovat."}; return true;
    default: return false;
    }
}

constexpr const char* NoPowerManager = "správce napájení (systemd-logind) není na systémové sběrnici D-Bus dostupný";

void SayNotDone(PowerHost& host, const Action& action, const std::string& reason)
{
    host.ShowPowerFailure(std::string(action.failure) + "\n\nDůvod: " + (reason.empty() ? "neznámý" : reason),
                          PowerFailureCaption);
}

} // namespace

bool EnableShutdownPrivilege()
{
    return os::CurrentPowerService().Reachable();
}

void RunPowerAction(std::int32_t kind, PowerHost& host)
{
    Action action{};
    if (!Lookup(kind, action))
        return;
    const bool privilege = EnableShutdownPrivilege();
    if (kind == atHibernate && !privilege) {
        SayNotDone(host, action, NoPowerManager);
        return;
    }
    if (action.closesMainWindow)
        host.CloseMainWindow();
    const os::PowerOutcome outcome = os::CurrentPowerService().Request(action.request);
    if (!outcome.done)
        SayNotDone(host, action, outcome.reason);
}

} // namespace tavenor
