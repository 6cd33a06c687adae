#pragma once

#include <string>

#include "app/AlarmRecord.h"
#include "app/FieldRules.h"

namespace tavenor {

// The main window's fields as arming reads them at the click of "Aktivovat".
struct ArmingFields {
    int mode = amClock;            // ComboBox1's item index
    std::string hours, minutes, seconds;
    std::string day, month, year;
    std::string dateSeparator;     // the hidden field `e`
    std::int32_t kind = atNotice;  // ComboBox2's item index
    std::string message;
    bool warn = false;             // "Upozornit "
    std::string lead;
    int leadUnit = luMinutes;      // ComboBox3's item index, a LeadUnit
    bool withAlarmSound = false;
    std::string alarmSound;
    bool withWarningSound = false;
    std::string warningSound;
    // The weekdays on which a budík comes again (AlarmRepeat); the window has no such field, so
    // its arming ends a repeat. Only requests give one.
    std::uint8_t repeatDays = 0;
};

// What arming does outside the record.
class ArmingHost {
public:
    virtual ~ArmingHost() = default;
    // A warning box owned by the main window (flags 0x30).
    virtual void ShowArmingBox(const std::string& text, const std::string& caption) = 0;
    // The warning dialog's hidden lead text.
    virtual void SetWarningLeadText(const std::string& text) = 0;
    virtual void SetCancelItemVisible(bool visible) = 0;
    virtual void SetCancelled(int cancelled) = 0;
    // The tray menu's first item in its hidden state: caption "Obnovit", then its glyph from the
    // file, which throws when the file cannot be read.
    virtual void ShowRestoreItem() = 0;
    virtual void HideMainFormToTray() = 0;
    // After a script's request has armed an alarm: the main window's fields show it as if the
    // user had typed it, so that "Obnovit" shows what is armed and a later "Aktivovat" arms it
    // again rather than something else.
    virtual void ShowArmedFields(const ArmingFields& fields) = 0;
};

// Tests the fields in a fixed order and either reports the first fault in one box, changing
// nothing but NewAlarmAt, AlarmMessage and NewWarningLead, or arms the alarm and hides the main
// window to the tray. The date conversion (29.2. of a common year) and the glyph load are not
// guarded: their failures leave here for the default report.
void ArmAlarm(const ArmingFields& fields, AlarmRecord& record, ArmingHost& host);

} // namespace tavenor
