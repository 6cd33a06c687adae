// The main window's first show and its close: what the program restores and stores.

#include "app/FieldRules.h"
#include "calendar/NameDays.h"
#include "platform/os/ProgramFolders.h"
#include "platform/sysutils/Clock.h"
#include "platform/sysutils/Conversions.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MessageBox.h"
#include "ui/Tavenor.h"
#include "ui/Upozorneni.h"
#include "ui/Zprava.h"

namespace tavenor {

using sysutils::Now;

void TForm1::FormShow()
{
    // While the window was hidden with nothing armed the tick rested: it shows the present at once
    // (from the loop, after this show, whether its sequence ends well or not).
    Timer1.TickSoon();
    RunShowSequence(BitBtn2, *this);
    if (startInTray_) {
        startInTray_ = false;
        ShowFirstTrayItem(FirstTrayItem::Restore);
        ikona.HideMainForm();
    }
}

void TForm1::StartInTray()
{
    startInTray_ = true;
    vcl::Application->SetMainFormShow(vcl::TApplication::MainFormShow::Minimized);
}

void TForm1::LoadNameDays()
{
    ListBox1.Items().LoadFromFile(os::ProgramFilePath(os::ProgramFile::NameDays), vcl::TextEncoding::Windows1250);
}

void TForm1::RestoreSavedAlarm()
{
    // Scripts' requests wait for this step, so that a restored alarm never replaces a requested
    // one; they are let in also when the restore fails, so that they do not wait for ever.
    bool restored = false;
    try {
        restored = savedAlarm_->RestoreAlarm(record_, [](const std::string& lead) { Form2->Edit1.SetText(lead); });
    } catch (...) {
        scriptDesk_.Open(e.Text());
        throw;
    }
    // A restored alarm can be cancelled from the tray as one armed in this run; the window stays
    // shown and the fields show the present.
    if (restored)
        SetCancelItemVisible(true);
    FollowAlarmInSystem();
    scriptDesk_.Open(e.Text());
}

void TForm1::FillTimeAndDateFields(int& day, int& month)
{
    // The clock is read once for the time and once more for the date.
    const sysutils::TimeOfDay time = sysutils::DecodeTime(Now());
    Edit1.SetText(sysutils::IntToStr(time.hour));
    Edit2.SetText(TwoDigits(time.minute));
    Edit3.SetText(TwoDigits(time.second));
    const sysutils::CalendarDate date = sysutils::DecodeDate(Now());
    Edit4.SetText(sysutils::IntToStr(date.day));
    Edit5.SetText(sysutils::IntToStr(date.month));
    Edit6.SetText(sysutils::IntToStr(date.year));
    day = date.day;
    month = date.month;
}

void TForm1::SetFirstShowNameDay(int day, int month)
{
    Label15.SetCaption(NameDayText(day, month, NameDayForm::FirstShow, ListBox1.Items()));
}

void TForm1::BindApplicationEvents()
{
    vcl::Application->OnMinimize = [this](vcl::TComponent*) { Timer2Timer(); };
    vcl::Application->OnRestore = [this](vcl::TComponent*) { Timer3Timer(); };
}

void TForm1::FocusFirstField()
{
    Edit1.SetFocus();
}

void TForm1::AlarmChanged()
{
    // What the tick shows and when it next comes follow the alarm at once (the hint, also of a
    // hidden window with nothing armed any more), before the store, which may fail.
    Timer1.TickSoon();
    const std::optional<MirrorFailure> failure = savedAlarm_->MirrorAlarm(record_, Cancelled());
    FollowAlarmInSystem();
    scriptDesk_.Announce();
    // After the announcement: a script hears of the change without waiting for the box's OK.
    if (failure)
        vcl::MessageBoxA(this, MirrorFailureText(*failure), MirrorFailureCaption, vcl::MB_ICONWARNING);
}

void TForm1::FollowAlarmInSystem()
{
    safeguards_.Follow(SafeguardsFor(record_, Cancelled(), savedAlarm_->KeepsPendingAlarm(), Now()));
}

void TForm1::FormClose(vcl::TCloseAction&)
{
    if (savedAlarm_->StoreAlarm(record_, Cancelled()) == SavedAlarm::StoreResult::KeyNotOpened)
        vcl::ShowMessage("BLA");
    FollowAlarmInSystem();
    tavenor::SaveColour(os::ProgramFilePath(os::ProgramFile::ColourScheme), Form3->Memo1, *this);
}

} // namespace tavenor
