/*
 * Builds the warning dialog, shows it modally and runs its countdown. RaiseWarning fits the window
 * to the record and then blocks in ShowModal; the show event leads to FormShow, which notes the
 * opening time and starts the timer and the sound. Each tick then redraws the lead minus the time
 * elapsed. The lead arrives as text in the hidden Edit1, so it has to be there before the dialog
 * opens.
 */
#include "ui/Upozorneni.h"

#include "app/AlarmEngine.h"
#include "app/DateTimeText.h"
#include "app/TickSchedule.h"
#include "app/Warning.h"
#include "platform/sysutils/Clock.h"
#include "platform/sysutils/Conversions.h"
#include "platform/vcl/MessageBox.h"
#include "ui/Tavenor.h"
#include "ui/WindowDesign.h"

namespace tavenor {

TForm2* Form2 = nullptr;

TForm2::TForm2(vcl::TComponent* owner) : TForm(owner)
{
    DesignWindow(*this, "Form2", "Upozornění", vcl::FormBorder::Dialog, 298, 121, vcl::clBtnFace);

    Label1.SetParent(this);
    Label1.SetBounds(8, 16, 0, 0);
    // The result is dereferenced unchecked, so atLogOff must have a sentence.
    Label1.SetCaption(*WarningSentence(atLogOff));
    Label2.SetParent(this);
    Label2.SetBounds(96, 16, 0, 0);
    Label2.SetCaption("0:00:00");
    Label5.SetParent(this);
    Label5.SetAutoSize(false);
    Label5.SetWordWrap(true);
    Label5.SetAlignment(vcl::TAlignment::Center);
    Label5.SetBounds(8, 40, 281, 57);
    Label5.SetCaption("Pokud chcete vypnout alarm, klikněte na tlačítko Zrušit. Jinak klepněte na tlačítko OK.");

    BitBtn1.SetParent(this);
    BitBtn1.SetBounds(72, 88, 75, 25);
    BitBtn1.SetCaption("OK");
    BitBtn1.SetButtonKind(vcl::TBitBtnKind::bkOK);
    BitBtn1.SetModalResult(vcl::mrOk);
    BitBtn1.SetDefault(true);
    BitBtn1.SetTabOrder(0);
    BitBtn2.SetParent(this);
    BitBtn2.SetBounds(160, 88, 75, 25);
    BitBtn2.SetCaption("Zrušit");
    BitBtn2.SetButtonKind(vcl::TBitBtnKind::bkAbort);
    BitBtn2.SetModalResult(vcl::mrAbort);
    BitBtn2.SetTabOrder(1);

    Edit1.SetParent(this);
    Edit1.SetVisible(false);
    Edit1.SetTabStop(false);
    Timer1.SetInterval(500);
    // Stays off until FormShow has set ShownAt, from which the schedule works out the next tick.
    Timer1.SetEnabled(false);

    OnShow = [this](vcl::TComponent*) { FormShow(); };
    // Closed or hidden, the countdown has nothing more to show.
    OnHide = [this](vcl::TComponent*) { Timer1.Reschedule(); };
    Timer1.SetOnTimer([this](vcl::TComponent*) { Timer1Timer(); });
    // The countdown ticks only while it can be seen, when its text changes.
    Timer1.SetSchedule([this] { return NextCountdownTickIn(Visible(), ShownAt, sysutils::Now()); });
    BitBtn1.OnClick = [this](vcl::TComponent*) { BitBtn1Click(); };
    BitBtn2.OnClick = [this](vcl::TComponent*) { BitBtn2Click(); };
}

void TForm2::RaiseWarning(const AlarmRecord& record)
{
    // A kind without a sentence leaves the label's previous text in place.
    if (const auto sentence = WarningSentence(record.Kind))
        Label1.SetCaption(*sentence);
    // The layout follows the sentence's width, so it is measured only after the caption has been
    // set.
    const WarningLayout layout = LayOutWarning(Label1.Width());
    Label5.SetWidth(layout.explanationWidth);
    SetWidth(layout.outerWidth);
    BitBtn1.SetLeft(layout.okLeft);
    BitBtn2.SetLeft(layout.cancelLeft);

    // Cleared first so that a sound from an earlier warning is not played again; FormShow skips
    // the player when the name is empty.
    MediaPlayer1.FileName.clear();
    if (!record.WarningSound.empty())
        MediaPlayer1.FileName = record.WarningSound;
    // FormShow runs inside this call, so the texts, layout and sound name must be ready by now.
    ShowModal();
}

void TForm2::FormShow()
{
    // Set before the timer is enabled, since both the schedule and the countdown measure from it.
    ShownAt = sysutils::Now();
    Timer1.SetEnabled(true);
    Label2.SetCaption(Edit1.Text());
    if (!MediaPlayer1.FileName.empty()) {
        // A failure to open or play is reported and goes no further, so the warning stays up
        // without its sound.
        try {
            MediaPlayer1.Open();
            MediaPlayer1.Play();
        } catch (...) {
            vcl::MessageBoxA(this, "Soubor " + MediaPlayer1.FileName + " neexistuje!", "Soubor neexistuje",
                             vcl::MB_ICONWARNING);
        }
    }
}

void TForm2::Timer1Timer()
{
    // The countdown runs from the full lead at the moment the dialog opened, whatever AlarmAt is.
    const sysutils::TDateTime lead = sysutils::StrToTime(Edit1.Text());
    // With a lead of 0:05:00, a dialog opened at 10:00:00 shows 0:03:30 at 10:01:30.
    const sysutils::TDateTime remaining = lead - (sysutils::Now() - ShownAt);
    Label2.SetCaption(DateTimeText(remaining));
}

void TForm2::BitBtn1Click()
{
    // The engine is not told anything, so the alarm stays as it was.
    Close();
}

// The question is passed as a callback for the engine to ask, and the engine's result says whether
// the alarm was cancelled.
void TForm2::BitBtn2Click()
{
    // The click has already given the dialog the result Abort, so it closes whatever the answer.
    const bool cancelled = Form1->Engine().CancelFromWarning(
        [this] { return vcl::MessageBoxA(this, CancelQuestion, CancelCaption, vcl::MB_ICONQUESTION | vcl::MB_YESNO); });
    if (cancelled)
        Close();
}

} // namespace tavenor
