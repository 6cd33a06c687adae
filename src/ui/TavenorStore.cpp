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
    // The window stays shown and the fields show the present.
    keeper_.Restore([](const std::string& lead) { Form2->Edit1.SetText(lead); }, e.Text());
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

void TForm1::FormClose(vcl::TCloseAction&)
{
    if (keeper_.StoreAtClose() == SavedAlarm::StoreResult::KeyNotOpened)
        vcl::ShowMessage("BLA");
    tavenor::SaveColour(os::ProgramFilePath(os::ProgramFile::ColourScheme), Form3->Memo1, *this);
}

} // namespace tavenor
