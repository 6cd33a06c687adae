#pragma once

// An armed alarm put straight into the running program's record, as arming or the restore of a
// saved alarm would leave it, for scenarios that need what the main window's fields cannot give
// (a lead of 0, less time left than the lead, a kind outside the list).

#include <chrono>
#include <cstdint>
#include <string>

#include "app/AlarmRecord.h"
#include "app/DateTimeText.h"
#include "platform/sysutils/Clock.h"
#include "platform/sysutils/DateTime.h"
#include "ui/Tavenor.h"
#include "ui/Upozorneni.h"

namespace tavenor::testing {

using namespace std::chrono_literals;

// An alarm of `kind` due `ahead` from now, warning `lead` before it.
struct DirectAlarm {
    DirectAlarm(std::int32_t kindNumber, std::chrono::milliseconds dueIn, std::chrono::milliseconds warnBefore)
        : kind(kindNumber), ahead(dueIn), lead(warnBefore)
    {
    }
    DirectAlarm& Message(std::string text) { message = std::move(text); return *this; }
    DirectAlarm& AlarmSound(std::string path) { alarmSound = std::move(path); return *this; }
    DirectAlarm& WarningSound(std::string path) { warningSound = std::move(path); return *this; }
    DirectAlarm& AsClock() { atSetTime = true; return *this; }

    std::int32_t kind;
    std::chrono::milliseconds ahead;
    std::chrono::milliseconds lead;
    std::string message;
    std::string alarmSound;
    std::string warningSound;
    bool atSetTime = false;
};

inline sysutils::TDateTime InDays(std::chrono::milliseconds duration)
{
    return std::chrono::duration<double, std::chrono::days::period>(duration).count();
}

inline void ArmDirectly(const DirectAlarm& alarm)
{
    AlarmRecord& record = Form1->Record();
    const sysutils::TDateTime now = sysutils::Now();
    record.Kind = alarm.kind;
    record.AlarmAt = now + InDays(alarm.ahead);
    record.WarningLead = InDays(alarm.lead);
    record.ArmedAt = now;
    record.AtSetTime = alarm.atSetTime;
    record.AlarmMessage = alarm.message;
    record.AlarmSound = alarm.alarmSound;
    record.WarningSound = alarm.warningSound;
    record.WarningPending = true;
    record.Armed = true;
    Form1->SetTag(0); // not cancelled
    Form1->Zruitalarm1.SetVisible(true);
    Form2->Edit1.SetText(DateTimeText(record.WarningLead));
}

} // namespace tavenor::testing
