// The main window's editing rules: they keep each time, date and lead field within its range
// while the user types and uses the spin arrows, and enable the controls that belong together.
// The rules re-enter themselves when they change their own field, directly or through the spin;
// each inner run finishes before the outer one reads the field again.

#include "app/FieldRules.h"
#include "platform/sysutils/Conversions.h"
#include "platform/sysutils/Exceptions.h"
#include "ui/Tavenor.h"

namespace tavenor {

using sysutils::IntToStr;
using sysutils::StrToInt;

namespace {

SpinRange RangeOf(const vcl::TUpDown& spin)
{
    return {spin.Min(), spin.Max()};
}

} // namespace

void TForm1::FieldChange(vcl::TEdit& edit, vcl::TUpDown& spin)
{
    try {
        if (!edit.Text().empty())
            spin.SetPosition(StrToInt(edit.Text()));
        // Read afresh: the spin's write of a value it had to hold in range has run this rule
        // already, inside the call above. A wrapped value is never an outer step again, so one
        // wrap is all the rule can do.
        const int value = StrToInt(edit.Text());
        if (const int wrapped = WrapOuterStep(value, RangeOf(spin)); wrapped != value)
            edit.SetText(IntToStr(wrapped));
    } catch (const sysutils::EConvertError&) {
        edit.SetText(IntToStr(spin.Position()));
    }
}

void TForm1::Edit8Change()
{
    if (Edit8.Text().empty())
        return; // the lead may stay empty until arming reports it
    try {
        UpDown7.SetPosition(StrToInt(Edit8.Text()));
        const int position = UpDown7.Position();
        if (const int wrapped = WrapOuterStep(position, RangeOf(UpDown7)); wrapped != position)
            UpDown7.SetPosition(wrapped);
    } catch (const sysutils::EConvertError&) {
        Edit8.SetText(IntToStr(UpDown7.Position()));
    }
}

void TForm1::SpinClick(vcl::TEdit& edit, vcl::TUpDown& spin)
{
    // The field rule has already reacted to the spin's write and may have wrapped it.
    const int position = spin.Position();
    if (const int wrapped = WrapOuterStep(position, RangeOf(spin)); wrapped != position)
        spin.SetPosition(wrapped);
    const bool twoDigits = &edit == &Edit2 || &edit == &Edit3;
    edit.SetText(twoDigits ? TwoDigits(spin.Position()) : IntToStr(spin.Position()));
    edit.SetFocus();
}

void TForm1::UpDown6Click()
{
    Edit6.SetFocus();
}

void TForm1::SpinChanging(vcl::TEdit& edit)
{
    edit.SetFocus();
}

void TForm1::MinutesOrSecondsExit(vcl::TEdit& edit)
{
    const int value = StrToInt(edit.Text());
    edit.SetText(IntToStr(value));
    edit.SetText(TwoDigits(value));
}

void TForm1::ComboBox1Change()
{
    const bool clock = ComboBox1.ItemIndex() != amTimer;
    for (vcl::TControl* control : std::initializer_list<vcl::TControl*>{
             &Label7, &Label8, &Label9, &Label10, &Edit4, &Edit5, &Edit6, &UpDown4, &UpDown5, &UpDown6})
        control->SetEnabled(clock);
}

void TForm1::ComboBox2Click()
{
    const bool notice = ComboBox2.ItemIndex() == atNotice;
    Label16.SetEnabled(notice);
    Edit7.SetEnabled(notice);
}

void TForm1::CheckBox2Click()
{
    const bool warn = CheckBox2.Checked();
    for (vcl::TControl* control : std::initializer_list<vcl::TControl*>{&Edit8, &UpDown7, &ComboBox3, &Label13})
        control->SetEnabled(warn);
}

void TForm1::CheckBox3Click()
{
    Edit9.SetEnabled(CheckBox3.Checked());
    BitBtn4.SetEnabled(CheckBox3.Checked());
}

void TForm1::CheckBox4Click()
{
    Edit10.SetEnabled(CheckBox4.Checked());
    BitBtn5.SetEnabled(CheckBox4.Checked());
}

void TForm1::ComboBox3Click()
{
    const int unit = ComboBox3.ItemIndex();
    UpDown7.SetMax(LeadSpinMax(unit));
    // Only the hours cut a longer lead down; an empty one fails here, after the range has
    // changed, and the default report shows it. Exactly 24 stays for arming to reject.
    if (unit == luHours && StrToInt(Edit8.Text()) > LeadSpinMax(unit))
        Edit8.SetText(IntToStr(HighestLead(unit)));
}

void TForm1::ShowArmedFields(const ArmingFields& f)
{
    // Each control as a user's entry leaves it, with the reactions the user's entry would have
    // raised (setting a list's item or a box's tick raises none by itself).
    ComboBox1.SetItemIndex(f.mode);
    ComboBox1Change();
    Edit1.SetText(f.hours);
    Edit2.SetText(f.minutes);
    Edit3.SetText(f.seconds);
    if (f.mode == amClock) {
        Edit4.SetText(f.day);
        Edit5.SetText(f.month);
        Edit6.SetText(f.year);
    }
    ComboBox2.SetItemIndex(f.kind);
    ComboBox2Click();
    Edit7.SetText(f.message);
    CheckBox2.SetChecked(f.warn);
    CheckBox2Click();
    if (f.warn) {
        // The unit's range first, so that the lead is held in its own unit's range.
        ComboBox3.SetItemIndex(f.leadUnit);
        UpDown7.SetMax(LeadSpinMax(f.leadUnit));
        Edit8.SetText(f.lead);
    }
    CheckBox3.SetChecked(f.withAlarmSound);
    CheckBox3Click();
    Edit9.SetText(f.withAlarmSound ? f.alarmSound : std::string());
    CheckBox4.SetChecked(f.withWarningSound);
    CheckBox4Click();
    Edit10.SetText(f.withWarningSound ? f.warningSound : std::string());
}

void TForm1::FormKeyPress(char& key)
{
    if (key != '\r')
        return;
    key = 0;
    SelectNext(ActiveControl());
}

void TForm1::ChooseSoundFile(vcl::TEdit& path)
{
    if (OpenDialog1.Execute())
        path.SetText(OpenDialog1.FileName);
}

void TForm1::BitBtn4Click()
{
    ChooseSoundFile(Edit9);
}

void TForm1::BitBtn5Click()
{
    ChooseSoundFile(Edit10);
}

} // namespace tavenor
