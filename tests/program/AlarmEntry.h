#pragma once

// What a user enters in the main window before pressing "Aktivovat", as one value, and the
// steps that enter it. Fields are pasted whole (as a user replacing the selection at once), so
// the editing rules see each final text in one change.

#include <optional>
#include <string>

#include "app/AlarmRecord.h"
#include "ui/Tavenor.h"

namespace tavenor::testing {

struct AlarmEntry {
    int mode = amTimer;
    std::string hours = "0", minutes = "0", seconds = "0";
    // Entered only when given; amTimer never reads them.
    std::optional<std::string> day, month, year;
    int kind = atNotice;
    std::optional<std::string> message;
    bool warn = true;
    // Entered only when given: the field starts at "0", and pasting "0" over another number
    // would turn it into the highest lead.
    std::optional<std::string> lead;
    int leadUnit = 1; // 0 sekund, 1 minut, 2 hodin
    std::optional<std::string> alarmSound, warningSound;
};

inline void Paste(vcl::TEdit& edit, const std::string& text)
{
    edit.UserTabInto();
    edit.UserSetText(text);
}

inline void PickIfNeeded(vcl::TComboBox& list, int index)
{
    if (list.ItemIndex() != index)
        list.UserPick(index);
}

inline void TickTo(vcl::TCheckBox& box, bool checked)
{
    if (box.Checked() != checked)
        box.UserClick();
}

inline void Fill(TForm1& form, const AlarmEntry& entry)
{
    PickIfNeeded(form.ComboBox1, entry.mode);
    Paste(form.Edit1, entry.hours);
    Paste(form.Edit2, entry.minutes);
    Paste(form.Edit3, entry.seconds);
    if (entry.day)
        Paste(form.Edit4, *entry.day);
    if (entry.month)
        Paste(form.Edit5, *entry.month);
    if (entry.year)
        Paste(form.Edit6, *entry.year);
    PickIfNeeded(form.ComboBox2, entry.kind);
    if (entry.message)
        Paste(form.Edit7, *entry.message);
    TickTo(form.CheckBox3, entry.alarmSound.has_value());
    if (entry.alarmSound)
        Paste(form.Edit9, *entry.alarmSound);
    TickTo(form.CheckBox4, entry.warningSound.has_value());
    if (entry.warningSound)
        Paste(form.Edit10, *entry.warningSound);
    TickTo(form.CheckBox2, entry.warn);
    if (entry.warn) {
        PickIfNeeded(form.ComboBox3, entry.leadUnit);
        if (entry.lead)
            Paste(form.Edit8, *entry.lead);
    }
}

inline void Activate(TForm1& form)
{
    form.BitBtn1.UserClick();
}

inline void FillAndActivate(TForm1& form, const AlarmEntry& entry)
{
    Fill(form, entry);
    Activate(form);
}

} // namespace tavenor::testing
