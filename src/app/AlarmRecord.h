#pragma once

#include <cstdint>
#include <string>

#include "app/AlarmRepeat.h"
#include "platform/sysutils/DateTime.h"

namespace tavenor {

using sysutils::TDateTime;

// What an alarm does; the value is the item index of the action list.
enum AlarmType : std::int32_t {
    atNotice = 0,
    atLogOff = 1,
    atStandby = 2,
    atRestart = 3,
    atPowerOff = 4,
    atHibernate = 5,
};

// How the alarm instant is given; the value is the item index of the mode list.
enum AlarmMode : int {
    amClock = 0, // a date and a time of day
    amTimer = 1, // a duration from now
};

// The one alarm the program keeps, held by the main window for the whole run. `Cancelled` is not
// here: it lives in the main window's Tag.
struct AlarmRecord {
    std::string AlarmMessage;
    std::string AlarmSound;   // empty: none
    std::string WarningSound; // empty: none
    TDateTime AlarmAt = 0;
    TDateTime NewAlarmAt = 0;
    TDateTime WarningLead = 0; // a duration, always below one day
    TDateTime ArmedAt = 0;
    TDateTime NewWarningLead = 0;
    std::int32_t Kind = atNotice; // an AlarmType, or anything a saved record held
    bool AtSetTime = false;       // armed as an alarm clock; only such alarms are saved
    bool Armed = false;
    bool WarningPending = false;
    // Beyond the Parts' record: whether this alarm was armed with a warning, so that its warning
    // comes again when it is postponed or armed again for its next occurrence; and its repeat.
    bool Warns = false;
    AlarmRepeat Repeat;
};

} // namespace tavenor
