#include "app/AlarmSafeguards.h"

#include "platform/os/DesktopNotices.h"
#include "platform/os/DiagnosticLog.h"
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

// Why the computer will not wake, in the words of --stav and of the notice.
const char* RefusalText(os::WakeStatus status)
{
    switch (status) {
    case os::WakeStatus::NoService:
        return "správce relace systemd neběží";
    case os::WakeStatus::NoWakePermission:
        return "správce relace systemd nemá oprávnění CAP_WAKE_ALARM (systemd 254 a novější ho má)";
    case os::WakeStatus::Refused:
        return "správce relace systemd časovač odmítl";
    case os::WakeStatus::Unsupported:
        return "tento počítač neumí probudit ze spánku časovačem";
    default:
        return nullptr;
    }
}

// The refusals a user is told of at arming. Without a service manager at all there is nothing
// that could wake the computer on any alarm, which --stav says; a notice at every arming would
// only repeat it.
bool TellsAtArming(os::WakeStatus status)
{
    return status == os::WakeStatus::NoWakePermission || status == os::WakeStatus::Refused
           || status == os::WakeStatus::Unsupported;
}

struct StatusWord {
    os::WakeStatus status;
    const char* word;
};
constexpr StatusWord StatusWords[] = {
    {os::WakeStatus::Setting, "nastavuje-se"},      {os::WakeStatus::Set, "nastaveno"},
    {os::WakeStatus::NoService, "bez-spravce"},     {os::WakeStatus::NoWakePermission, "bez-opravneni"},
    {os::WakeStatus::Refused, "odmitnuto"},         {os::WakeStatus::Unsupported, "nepodporovano"},
};

} // namespace

const char* WakeStatusWord(os::WakeStatus status)
{
    for (const StatusWord& known : StatusWords)
        if (known.status == status)
            return known.word;
    return nullptr;
}

std::string WakeStatusLine(const std::string& word)
{
    for (const StatusWord& known : StatusWords) {
        if (word != known.word)
            continue;
        if (const char* why = RefusalText(known.status))
            return std::string("Probuzení: nelze nastavit, ") + why;
        return known.status == os::WakeStatus::Set ? "Probuzení: nastaveno" : "Probuzení: nastavuje se";
    }
    return std::string();
}

const char* WakeStatusName(os::WakeStatus status)
{
    switch (status) {
    case os::WakeStatus::NotWanted: return "none wanted";
    case os::WakeStatus::Setting: return "not answered yet";
    case os::WakeStatus::Set: return "set";
    case os::WakeStatus::NoService: return "no service manager";
    case os::WakeStatus::NoWakePermission: return "no permission to wake";
    case os::WakeStatus::Refused: return "refused";
    case os::WakeStatus::Unsupported: return "not supported";
    }
    return "unknown";
}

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
        wanted.wakeFor = record.AlarmAt;
    }
    return wanted;
}

AlarmSafeguards::~AlarmSafeguards()
{
    End();
    if (listenedTimer_ && os::Installed<os::WakeTimer>() == listenedTimer_)
        listenedTimer_->OnStatusChange(nullptr);
}

void AlarmSafeguards::Follow(const Safeguards& wanted)
{
    if (os::SleepInhibitor* inhibitor = os::Installed<os::SleepInhibitor>(); inhibitor && wanted.sleepReason != heldReason_) {
        if (wanted.sleepReason.empty()) {
            os::Log("sleep", "let go");
            inhibitor->Release();
        } else {
            os::Log("sleep", "hold asked: " + wanted.sleepReason);
            inhibitor->Hold(wanted.sleepReason);
        }
        heldReason_ = wanted.sleepReason;
    }
    if (os::WakeTimer* timer = os::Installed<os::WakeTimer>(); timer && (!wakeAt_ || *wakeAt_ != wanted.wakeAt)) {
        if (listenedTimer_ != timer) {
            timer->OnStatusChange([this] { WakeStatusChanged(); });
            listenedTimer_ = timer;
        }
        // What the status will be about is in place before the timer is asked: it may answer at once.
        wakeAt_ = wanted.wakeAt;
        wakeFor_ = wanted.wakeAt ? wanted.wakeFor : 0;
        if (!wanted.wakeAt || toldFor_ != wakeFor_)
            WithdrawWakeNotice();
        if (wanted.wakeAt) {
            os::Log("wake", "set asked for " + sysutils::DateTimeToStr(*wanted.wakeAt) + ", for the alarm at " +
                                sysutils::DateTimeToStr(wanted.wakeFor));
            timer->Set(*wanted.wakeAt, wanted.wakeDescription);
        } else {
            os::Log("wake", "clear asked");
            timer->Clear();
        }
        WakeStatusChanged();
    }
    if (os::LoginStart* loginStart = os::Installed<os::LoginStart>(); loginStart && startAtLogin_ != wanted.startAtLogin) {
        os::Log("login start", wanted.startAtLogin ? "entry asked for" : "entry taken back");
        if (wanted.startAtLogin)
            loginStart->Enable();
        else
            loginStart->Disable();
        startAtLogin_ = wanted.startAtLogin;
    }
}

void AlarmSafeguards::End()
{
    if (os::SleepInhibitor* inhibitor = os::Installed<os::SleepInhibitor>(); inhibitor && !heldReason_.empty())
        inhibitor->Release();
    heldReason_.clear();
    if (os::WakeTimer* timer = os::Installed<os::WakeTimer>(); timer && wakeAt_ && *wakeAt_)
        timer->Clear();
    wakeAt_ = std::optional<TDateTime>();
    WithdrawWakeNotice();
}

void AlarmSafeguards::WakeStatusChanged()
{
    os::WakeTimer* timer = os::Installed<os::WakeTimer>();
    if (timer && timer == listenedTimer_ && loggedStatus_ != timer->Status()) {
        loggedStatus_ = timer->Status();
        os::Log("wake", std::string("the system's answer: ") + WakeStatusName(*loggedStatus_));
    }
    if (!timer || timer != listenedTimer_ || !wakeAt_ || !*wakeAt_ || !TellsAtArming(timer->Status())
        || toldFor_ == wakeFor_)
        return;
    toldFor_ = wakeFor_;
    if (os::DesktopNotices* notices = os::Installed<os::DesktopNotices>())
        wakeNotice_ = notices->Show({"Počítač se k budíku neprobudí",
                                     "Budík na " + WhenText(wakeFor_)
                                         + " zůstává nastaven, ale počítač se k němu sám neprobudí ze spánku: "
                                         + RefusalText(timer->Status()) + ". Do té doby počítač neuspávejte.",
                                     ""},
                                    nullptr);
}

void AlarmSafeguards::WithdrawWakeNotice()
{
    if (wakeNotice_ == 0)
        return;
    if (os::DesktopNotices* notices = os::Installed<os::DesktopNotices>())
        notices->Withdraw(wakeNotice_);
    wakeNotice_ = 0;
}

} // namespace tavenor
