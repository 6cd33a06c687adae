// The main window as the host of the alarm engine, arming and the power actions.

#include "app/TickSchedule.h"
#include "app/TrayHint.h"
#include "calendar/NameDays.h"
#include "platform/sysutils/Clock.h"
#include "platform/sysutils/Conversions.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MessageBox.h"
#include "ui/Tavenor.h"
#include "ui/Upozorneni.h"
#include "ui/Zprava.h"

namespace tavenor {

using sysutils::Now;

void TForm1::FormCreate()
{
    // Each line reads the clock anew, as in every tick.
    Label1.SetCaption(sysutils::TimeToStr(Now()));
    Label2.SetCaption(DateLine(Now()));
    Record().AlarmAt = Now();
    BitBtn2.SetTag(2); // the first show is still to come
}

void TForm1::Timer1Timer()
{
    Engine().Tick();
    // The tick may have fired, warned or waited: the next one is set from what holds now.
    Timer1.Reschedule();
}

vcl::TTimer::Delay TForm1::NextTick()
{
    TickView view;
    view.windowShown = Visible();
    const AlarmRecord& record = keeper_.Record();
    view.armed = record.Armed;
    view.cancelled = Cancelled() != 0;
    view.warningPending = record.WarningPending;
    view.alarmAt = record.AlarmAt;
    view.warningLead = record.WarningLead;
    return NextTickIn(view, Now());
}

// The clock is read three times, so a refresh that straddles midnight can pair the old date with
// the new day's names until the next one. The names come from ListBox1, which LoadNameDays fills.
void TForm1::RefreshCalendar()
{
    Label1.SetCaption(sysutils::TimeToStr(Now()));
    Label2.SetCaption(DateLine(Now()));
    // The name-day line takes a reading of its own, apart from the clock's and the date line's.
    const sysutils::CalendarDate today = sysutils::DecodeDate(Now());
    Label15.SetCaption(NameDayText(today.day, today.month, NameDayForm::Tick, ListBox1.Items()));
}

int TForm1::ShowMainBox(const std::string& text, const std::string& caption, unsigned flags)
{
    return vcl::MessageBoxA(this, text, caption, flags);
}

void TForm1::SetCancelItemVisible(bool visible)
{
    Zruitalarm1.SetVisible(visible);
}

void TForm1::PlayAlarmSound(const std::string& path)
{
    // Open works on the file named here, so the name goes first. TForm3::FormClose later stops and
    // closes this same player.
    MediaPlayer1.FileName = path;
    MediaPlayer1.Open();
    MediaPlayer1.Play();
}

void TForm1::ShowNotice(const std::string& message)
{
    // Form3 is shown without blocking, so a second notice replaces the text of one still open.
    Form3->Memo1.SetText(message);
    Form3->Show();
}

void TForm1::RunPowerAction(std::int32_t kind)
{
    // The qualifier is needed: inside the class the plain name finds this one-argument member,
    // which hides the free function.
    tavenor::RunPowerAction(kind, *this);
}

void TForm1::OpenWarning(const AlarmRecord& record)
{
    // RaiseWarning ends in ShowModal, so the caller waits here while the dialog is open.
    Form2->RaiseWarning(record);
}

void TForm1::HideWarning()
{
    Form2->Hide();
}

std::string TForm1::WarningLeadText()
{
    // The lead is kept as text in the dialog's hidden Edit1, written by SetWarningLeadText or by
    // restoring a saved alarm.
    return Form2->Edit1.Text();
}

std::string TForm1::WarningSentenceShown()
{
    return Form2->Label1.Caption();
}

void TForm1::BringWarningToFront()
{
    // Without this check, Show would open a warning that is not on screen, and outside its modal
    // call.
    if (Form2->Visible())
        Form2->Show();
}

void TForm1::SetTrayHint(const std::string& hint)
{
    ikona.SetHint(hint);
    // Beside the icon, where the panel shows no tooltip, only what an armed alarm counts down.
    ikona.SetLabel(hint == ProductText ? std::string() : hint);
}

void TForm1::Zruitalarm1Click()
{
    Engine().CancelFromTray();
}

// Takes the fields as they stand, with no conversion or range check, so empty or non-numeric text
// reaches Arm unchanged. Lead and sound texts are copied even when their boxes are unticked; the
// flags travel beside them.
ArmingFields TForm1::ReadArmingFields()
{
    ArmingFields f;
    f.mode = ComboBox1.ItemIndex();
    f.hours = Edit1.Text();
    f.minutes = Edit2.Text();
    f.seconds = Edit3.Text();
    f.day = Edit4.Text();
    f.month = Edit5.Text();
    f.year = Edit6.Text();
    f.dateSeparator = e.Text();
    f.kind = ComboBox2.ItemIndex();
    f.message = Edit7.Text();
    f.warn = CheckBox2.Checked();
    f.lead = Edit8.Text();
    f.leadUnit = ComboBox3.ItemIndex();
    f.withAlarmSound = CheckBox3.Checked();
    f.alarmSound = Edit9.Text();
    f.withWarningSound = CheckBox4.Checked();
    f.warningSound = Edit10.Text();
    return f;
}

void TForm1::BitBtn1Click()
{
    keeper_.ArmFromWindow(ReadArmingFields());
}

void TForm1::ShowArmingBox(const std::string& text, const std::string& caption)
{
    vcl::MessageBoxA(this, text, caption, vcl::MB_ICONWARNING);
}

void TForm1::SetWarningLeadText(const std::string& text)
{
    // The dialog's countdown parses this text with StrToTime, so it has to be a readable time.
    Form2->Edit1.SetText(text);
}

void TForm1::ShowRestoreItem()
{
    ShowFirstTrayItem(FirstTrayItem::Restore);
}

void TForm1::HideMainFormToTray()
{
    ikona.HideMainForm();
}

void TForm1::CloseMainWindow()
{
    Close();
}

void TForm1::ShowPowerFailure(const std::string& text, const std::string& caption)
{
    vcl::MessageBoxA(this, text, caption, vcl::MB_ICONWARNING);
}

} // namespace tavenor
