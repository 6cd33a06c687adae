#include "app/Arming.h"

#include <cmath>

#include "app/DateTimeText.h"
#include "platform/sysutils/Clock.h"
#include "platform/sysutils/Conversions.h"
#include "platform/sysutils/Exceptions.h"

namespace tavenor {

using sysutils::EConvertError;
using sysutils::Now;
using sysutils::StrToDate;
using sysutils::StrToInt;
using sysutils::StrToTime;

namespace {

constexpr const char* B1Text = "Špatně zadaný čas alarmu!";
constexpr const char* B1Caption = "Špatný čas alarmu";
constexpr const char* B2Text = "Špatně zadané datum alarmu!";
constexpr const char* B2Caption = "Špatné datum alarmu";
constexpr const char* B3Text = "Špatně zadané čas a datum alarmu!";
constexpr const char* B3Caption = "Špatné datum a čas alarmu";
constexpr const char* B4Text = "Špatně zadaný čas upozornění na alarm!";
constexpr const char* WrongTimeCaption = "Špatně zadaný čas";
constexpr const char* B5Text = "Špatně zadaný čas alarmu!";
constexpr const char* B6Text = "Špatně zadaný čas upozornění na alarm!";
constexpr const char* B7Text = "Špatně nastavený čas upozornění na alarm!";

enum class Check { Passed, Failed };

// Steps 1 and 2 under one conversion guard: a field that is not an integer gives B3.
Check CheckTimeAndDateRanges(const ArmingFields& f, ArmingHost& host)
{
    try {
        const int h = StrToInt(f.hours), m = StrToInt(f.minutes), s = StrToInt(f.seconds);
        if (h > 23 || h < 0 || m > 59 || m < 0 || s > 59 || s < 0) {
            host.ShowArmingBox(B1Text, B1Caption);
            return Check::Failed;
        }
        if (f.mode == amClock) {
            const int d = StrToInt(f.day), mo = StrToInt(f.month), y = StrToInt(f.year);
            if (d > 31 || d < 1 || mo > 12 || mo < 1 || y > 2100 || y < 2004) {
                host.ShowArmingBox(B2Text, B2Caption);
                return Check::Failed;
            }
        }
    } catch (const EConvertError&) {
        host.ShowArmingBox(B3Text, B3Caption);
        return Check::Failed;
    }
    return Check::Passed;
}

// Step 3: the month's length, without a leap-year test (29.2. passes in every year here).
Check CheckMonthLength(const ArmingFields& f, ArmingHost& host)
{
    const int d = StrToInt(f.day), mo = StrToInt(f.month);
    if ((mo == 2 && d > 29) || ((mo == 4 || mo == 6 || mo == 9 || mo == 11) && d > 30)) {
        host.ShowArmingBox(B2Text, B2Caption);
        return Check::Failed;
    }
    return Check::Passed;
}

// Step 6 under its own guard: any fault in the lead gives B4.
Check ComputeWarningLead(const ArmingFields& f, AlarmRecord& record, ArmingHost& host)
{
    try {
        const int n = StrToInt(f.lead);
        if (n > HighestLead(f.leadUnit) || n < 0) {
            host.ShowArmingBox(B4Text, WrongTimeCaption);
            return Check::Failed;
        }
        switch (f.leadUnit) {
        case luSeconds:
            record.NewWarningLead = StrToTime("0:00:" + f.lead);
            break;
        case luMinutes:
            record.NewWarningLead = StrToTime("0:" + f.lead + ":00");
            break;
        case luHours:
            record.NewWarningLead = StrToTime(f.lead + ":00:00");
            break;
        default:
            break; // no unit picked: the lead stays as it was
        }
    } catch (const EConvertError&) {
        host.ShowArmingBox(B4Text, WrongTimeCaption);
        return Check::Failed;
    }
    return Check::Passed;
}

} // namespace

void ArmAlarm(const ArmingFields& f, AlarmRecord& record, ArmingHost& host)
{
    if (CheckTimeAndDateRanges(f, host) == Check::Failed)
        return;
    if (f.mode == amClock && CheckMonthLength(f, host) == Check::Failed)
        return;

    const std::string timeText = f.hours + ":" + f.minutes + ":" + f.seconds;
    TDateTime duration = 0;
    if (f.mode == amClock) {
        const std::string dateText = f.day + f.dateSeparator + f.month + f.dateSeparator + f.year;
        record.NewAlarmAt = StrToDate(dateText) + StrToTime(timeText);
    } else {
        duration = StrToTime(timeText);
        record.NewAlarmAt = duration + Now();
    }

    // The message is taken before the lead and instant tests: a rejected attempt still replaces it.
    record.AlarmMessage = f.message;

    if (f.warn && ComputeWarningLead(f, record, host) == Check::Failed)
        return;

    if (f.mode == amClock) {
        // Each of the two tests reads the clock anew.
        if (record.NewAlarmAt < Now()) {
            host.ShowArmingBox(B5Text, WrongTimeCaption);
            return;
        }
        if (record.NewAlarmAt - record.NewWarningLead < Now()) {
            host.ShowArmingBox(B6Text, WrongTimeCaption);
            return;
        }
    } else if (record.NewWarningLead > duration) {
        host.ShowArmingBox(B7Text, WrongTimeCaption);
        return;
    }

    record.AtSetTime = f.mode == amClock;
    record.Kind = f.kind;
    record.WarningLead = record.NewWarningLead;
    record.AlarmAt = record.NewAlarmAt;
    host.SetWarningLeadText(DateTimeText(record.WarningLead));
    record.Armed = true;
    host.SetCancelItemVisible(true);
    if (f.warn)
        record.WarningPending = true;
    record.Warns = record.WarningPending;
    // Only a budík repeats; arming without a repeat (the window's "Aktivovat") ends one.
    record.Repeat = {};
    if (f.mode == amClock && f.repeatDays != 0)
        record.Repeat = {f.repeatDays, static_cast<std::int32_t>(std::lround(StrToTime(timeText) / sysutils::OneSecond))};
    host.SetCancelled(0);
    record.AlarmSound.clear();
    record.WarningSound.clear();
    if (f.withAlarmSound)
        record.AlarmSound = f.alarmSound;
    if (f.withWarningSound)
        record.WarningSound = f.warningSound;
    host.ShowRestoreItem();
    record.ArmedAt = Now();
    host.HideMainFormToTray();
}

} // namespace tavenor
