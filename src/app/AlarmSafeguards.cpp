#include "app/AlarmSafeguards.h"

#include "platform/os/LoginStart.h"
#include "platform/os/SleepInhibitor.h"
#include "platform/os/WakeTimer.h"
#include "platform/sysutils/Conversions.h"

namespace tavenor {

namespace {

const char* ActionName(std::int32_t kind)
{
    switch (kind) {
    case atLogOff:
        return "Odhlášení uživatele";
    case atRestart:
        return "Restart počítače";
    case atPowerOff:
        return "Vypnutí počítače";
    default:
        return nullptr;
    }
}

bool IsSleep(std::int32_t kind)
{
    return kind == atStandby || kind == atHibernate;
}

// "25.12.2026 v 20:00:00"
std::string WhenText(TDateTime at)
{
    return sysutils::DateToStr(at) + " v " + sysutils::TimeToStr(at);
}

} // namespace

Safeguards SafeguardsFor(const AlarmRecord& record, int cancelled, bool savedAlarmPending, TDateTime now)
{
    Safeguards wanted;
    wanted.startAtLogin = savedAlarmPending;
    if (!record.Armed || cancelled != 0)
        return wanted;
    if (const char* action = ActionName(record.Kind))
        wanted.sleepReason = std::string(action) + " dne " + WhenText(record.AlarmAt) + ": do té doby počítač neusne.";
    if (record.AtSetTime && !IsSleep(record.Kind)) {
        const bool warns =
            record.WarningPending && record.WarningLead > 0 && record.AlarmAt - record.WarningLead > now;
        wanted.wakeAt = warns ? record.AlarmAt - record.WarningLead : record.AlarmAt;
        wanted.wakeDescription = std::string("Tavenor: ") + (warns ? "upozornění na budík " : "budík ")
                                 + WhenText(record.AlarmAt);
    }
    return wanted;
}

void AlarmSafeguards::Follow(const Safeguards& wanted)
{
    if (os::SleepInhibitor* inhibitor = os::InstalledSleepInhibitor(); inhibitor && wanted.sleepReason != heldReason_) {
        if (wanted.sleepReason.empty())
            inhibitor->Release();
        else
            inhibitor->Hold(wanted.sleepReason);
        heldReason_ = wanted.sleepReason;
    }
    if (os::WakeTimer* timer = os::InstalledWakeTimer(); timer && (!wakeAt_ || *wakeAt_ != wanted.wakeAt)) {
        if (wanted.wakeAt)
            timer->Set(*wanted.wakeAt, wanted.wakeDescription);
        else
            timer->Clear();
        wakeAt_ = wanted.wakeAt;
    }
    if (os::LoginStart* loginStart = os::InstalledLoginStart(); loginStart && startAtLogin_ != wanted.startAtLogin) {
        if (wanted.startAtLogin)
            loginStart->Enable();
        else
            loginStart->Disable();
        startAtLogin_ = wanted.startAtLogin;
    }
}

void AlarmSafeguards::End()
{
    if (os::SleepInhibitor* inhibitor = os::InstalledSleepInhibitor(); inhibitor && !heldReason_.empty())
        inhibitor->Release();
    heldReason_.clear();
    if (os::WakeTimer* timer = os::InstalledWakeTimer(); timer && wakeAt_ && *wakeAt_)
        timer->Clear();
    wakeAt_ = std::optional<TDateTime>();
}

} // namespace tavenor
