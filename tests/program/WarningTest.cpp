// The warning before the alarm, on the headless program: when the dialog opens, what it shows
// and how it is laid out, its countdown and sound, its three ways out, and its disappearing when
// the alarm fires or is cancelled from the tray while it is open.

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "app/DateTimeText.h"
#include "app/TrayHint.h"
#include "app/Warning.h"
#include "platform/sysutils/Conversions.h"
#include "platform/vcl/MessageBox.h"
#include "program/DirectArming.h"
#include "support/ProgramFixture.h"

namespace tavenor::testing {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const char* CancelQuestionText = "Opravdu chcete zrušit alarm?";
constexpr const char* CancelCaptionText = "Zrušení alarmu";

class WarningTest : public ProgramFixture {
protected:
    // Runs `action` when the virtual time since start-up reaches `sinceStart` (the main window
    // ticks at once when shown, at each whole second while it stays shown, and at the warning's and
    // the alarm's instants; the dialog's countdown half a second after each whole second since it
    // opened). Actions run inside whatever wait is open then, such as the dialog's.
    void AtElapsed(std::chrono::milliseconds sinceStart, std::function<void()> action)
    {
        platform.loop.At(sinceStart - Elapsed(), std::move(action));
    }
    std::chrono::milliseconds Elapsed() { return platform.loop.MonotonicNow().time_since_epoch(); }
    static bool WarningOpen() { return Form2->Visible() && Form2->InModalWait(); }
    static void ClickOk() { Form2->BitBtn1.UserClick(); }

    void ExpectCancelQuestion(int answer)
    {
        ExpectBox(CancelCaptionText, CancelQuestionText, vcl::MB_ICONQUESTION | vcl::MB_YESNO, answer);
    }
    const headless::ShownBox& LastBox() const { return platform.user.ShownBoxes().back(); }

    // The main window's fields for a kitchen timer of `minutes` with a warning `leadMinutes`
    // before it, and "Aktivovat".
    void ArmTimerFromTheWindow(int minutes, int leadMinutes)
    {
        Main().ComboBox1.UserPick(amTimer);
        Main().Edit1.UserSetText("0");
        Main().Edit2.UserSetText(sysutils::IntToStr(minutes));
        Main().Edit3.UserSetText("00");
        ASSERT_TRUE(Main().CheckBox2.Checked()) << "the warning box is ticked by design";
        Main().Edit8.UserSetText(sysutils::IntToStr(leadMinutes));
        Main().ComboBox3.UserPick(1); // minutes
        Main().BitBtn1.UserClick();
        ASSERT_TRUE(Main().Record().Armed) << "the fields arm an alarm";
    }

    static int HeadlessTextWidth(const std::string& text);
};

int WarningTest::HeadlessTextWidth(const std::string& text)
{
    return vcl::CurrentWidgetSet().TextWidth(Form2->Label1.Font(), text);
}

TEST_F(WarningTest, OpensAtTheInstantNowPlusTheLeadReachesTheAlarm)
{
    Start();
    const sysutils::TDateTime started = Now();
    ArmDirectly(DirectAlarm(atNotice, 10200ms, 5s));

    AtElapsed(5199ms, [] { EXPECT_FALSE(Form2->Visible()) << "at 5.199 s, now + lead is still before the alarm"; });
    bool seen = false;
    AtElapsed(5300ms, [&] {
        seen = true;
        EXPECT_TRUE(WarningOpen());
        EXPECT_NEAR(Form2->ShownAt, started + 5.2 * sysutils::OneSecond, sysutils::OneMillisecond)
            << "a tick comes at 5.2 s, where now + 5 s reaches the alarm at 10.2 s";
        EXPECT_FALSE(Form1->Record().WarningPending) << "cleared before the dialog opens: it opens once";
        ClickOk();
    });
    Advance(6s);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(Form2->Visible()) << "OK closes the dialog";
    EXPECT_TRUE(Main().Record().Armed) << "OK lets the alarm go ahead";
    EXPECT_FALSE(Form3->Visible());

    Advance(5s);
    EXPECT_TRUE(Form3->Visible()) << "the alarm fires at its instant after the warning";
    EXPECT_FALSE(Main().Record().Armed);
}

// Both ways the firing test comes first: the dialog is never shown, the alarm fires.
TEST_F(WarningTest, ALeadOfZeroNeverOpensTheDialog)
{
    Start();
    ArmDirectly(DirectAlarm(atNotice, 3200ms, 0s));
    Advance(4s);
    EXPECT_TRUE(Form3->Visible()) << "the alarm fires";
    EXPECT_EQ(Form2->ShownAt, 0) << "the warning dialog was never shown";
    EXPECT_TRUE(Main().Record().WarningPending) << "firing leaves the warning flag as it was";
}

TEST_F(WarningTest, AWarningFirstDueAfterTheAlarmsInstantGivesWayToTheAlarm)
{
    Start();
    ArmDirectly(DirectAlarm(atNotice, 10200ms, 5s));
    Advance(2s);
    platform.loop.Suspend(20s); // the machine slept past both instants
    Advance(500ms);
    EXPECT_TRUE(Form3->Visible()) << "the first tick after the jump fires the alarm";
    EXPECT_EQ(Form2->ShownAt, 0) << "the warning never opens";
    EXPECT_FALSE(Main().Record().Armed);
}

TEST_F(WarningTest, ALateWarningCountsDownTheFullLeadAndTheAlarmHidesItOnTime)
{
    Start();
    // Less time left than the lead, as for an alarm restored at start-up.
    ArmDirectly(DirectAlarm(atNotice, 60200ms, 300s).Message("Čas vypršel"));

    AtElapsed(400ms, [] {
        EXPECT_TRUE(WarningOpen()) << "the first tick finds the warning due";
        EXPECT_EQ(Form2->Label2.Caption(), "0:05:00") << "the countdown starts from the full lead";
    });
    AtElapsed(1400ms, [] { EXPECT_EQ(Form2->Label2.Caption(), "0:04:59"); });
    AtElapsed(60100ms, [] {
        EXPECT_TRUE(WarningOpen()) << "still open just before the alarm";
        EXPECT_FALSE(Form3->Visible());
    });
    AtElapsed(60300ms, [this] {
        EXPECT_FALSE(Form2->Visible()) << "the alarm hides the dialog at once";
        EXPECT_FALSE(Form2->InModalWait()) << "and the tick that opened it is no longer waiting in it";
        EXPECT_EQ(platform.loop.WaitDepth(), 0);
        EXPECT_TRUE(Form3->Visible()) << "the firing goes on: the notice is shown";
        EXPECT_EQ(Form3->Memo1.Text(), "Čas vypršel");
        EXPECT_EQ(Form2->Label2.Caption(), "0:04:00") << "hidden while its countdown still showed time left";
    });
    Advance(61s);
    EXPECT_EQ(Main().ikona.Hint(), ProductText);
}

TEST_F(WarningTest, AfterTheAlarmOrTheTrayHidItTheNextWarningOpensNormally)
{
    Start();
    // First: the alarm fires while the dialog is open.
    ArmDirectly(DirectAlarm(atNotice, 5200ms, 3s));
    Advance(6s);
    ASSERT_TRUE(Form3->Visible());
    ASSERT_FALSE(Form2->Visible());
    Form3->Hide();

    // Second: "Zrušit alarm" from the tray while the dialog is open.
    ArmDirectly(DirectAlarm(atNotice, 20200ms, 10s));
    ExpectCancelQuestion(vcl::IDYES);
    headless::ExpectedBox said;
    said.caption = CancelCaptionText;
    said.text = "Alarm byl zrušen.";
    said.flags = vcl::MB_ICONINFORMATION;
    said.whileOpen = [] { EXPECT_FALSE(Form2->Visible()) << "the dialog disappears before the confirmation"; };
    platform.user.ExpectBox(std::move(said));
    AtElapsed(Elapsed() + 11s, [] {
        ASSERT_TRUE(WarningOpen());
        Form1->Zruitalarm1.UserClick();
    });
    Advance(12s);
    EXPECT_FALSE(Form2->Visible());
    EXPECT_FALSE(Form2->InModalWait()) << "the wait of the tick that opened it has ended";
    EXPECT_FALSE(Main().Record().Armed);
    Advance(10s);
    EXPECT_FALSE(Form3->Visible()) << "an alarm cancelled from the tray never fires";

    // Third: a later alarm's warning opens the dialog as ever.
    const sysutils::TDateTime before = Now();
    ArmDirectly(DirectAlarm(atNotice, 8200ms, 4s));
    bool opened = false;
    AtElapsed(Elapsed() + 4600ms, [&] {
        opened = WarningOpen();
        EXPECT_EQ(Form2->Label2.Caption(), "0:00:04");
        ClickOk();
    });
    Advance(5s);
    EXPECT_TRUE(opened) << "the dialog opens again after being hidden without a result";
    EXPECT_GT(Form2->ShownAt, before);
    Advance(4s);
    EXPECT_TRUE(Form3->Visible()) << "and its alarm fires";
}

TEST_F(WarningTest, CancelAnsweredNoClosesTheDialogAndKeepsTheAlarm)
{
    Start();
    ArmDirectly(DirectAlarm(atNotice, 20200ms, 10s));
    ExpectCancelQuestion(vcl::IDNO);
    AtElapsed(11s, [] { Form2->BitBtn2.UserClick(); });
    AtElapsed(11200ms, [this] {
        EXPECT_FALSE(Form2->Visible()) << "the click gave the dialog its result: it closes whatever the answer";
        EXPECT_EQ(LastBox().ownerName, "Form2") << "the question is the dialog's own";
    });
    Advance(20s);
    EXPECT_FALSE(Form3->Visible());
    EXPECT_TRUE(Main().Zruitalarm1.Visible());
    Advance(500ms);
    EXPECT_TRUE(Form3->Visible()) << "No keeps the alarm: it fires at its instant";
}

TEST_F(WarningTest, CancelAnsweredYesStopsTheAlarmWhichThenCountsThePastTime)
{
    Start();
    ArmDirectly(DirectAlarm(atNotice, 20200ms, 10s));
    ExpectCancelQuestion(vcl::IDYES);
    AtElapsed(11s, [] { Form2->BitBtn2.UserClick(); });
    Advance(11200ms);
    EXPECT_FALSE(Form2->Visible());
    EXPECT_EQ(Main().Tag(), 1) << "Cancelled";
    EXPECT_TRUE(Main().Record().Armed) << "a cancelled alarm stays armed";
    EXPECT_FALSE(Main().Zruitalarm1.Visible());
    EXPECT_EQ(Main().ikona.Hint(), "0:00:09") << "the hint goes on counting down";

    Advance(90min + 10s); // the last tick, at a whole second of the shown window, is 90 minutes and 0.8 s past the instant
    EXPECT_FALSE(Form3->Visible()) << "a cancelled alarm never fires";
    EXPECT_EQ(Main().ikona.Hint(), "1:30:00") << "past its instant the hint counts the time since";
}

TEST_F(WarningTest, AYesGivenAfterTheAlarmFiredCancelsNothing)
{
    // The question stays open past the instant: the alarm fires inside it, and the user's late Yes
    // must not mark a fired alarm, or a new one, as cancelled.
    Start();
    ArmDirectly(DirectAlarm(atNotice, 20200ms, 10s));
    headless::ExpectedBox question;
    question.caption = CancelCaptionText;
    question.text = CancelQuestionText;
    question.flags = vcl::MB_ICONQUESTION | vcl::MB_YESNO;
    question.answer = vcl::IDYES;
    question.hold = 15s;
    platform.user.ExpectBox(question);
    AtElapsed(11s, [] { Form2->BitBtn2.UserClick(); });
    Advance(30s);
    EXPECT_TRUE(Form3->Visible()) << "the alarm fired while the question was open";
    EXPECT_FALSE(Main().Record().Armed);
    EXPECT_EQ(Main().Tag(), 0) << "Cancelled stays 0: there was nothing left to cancel";
}

TEST_F(WarningTest, TheCloseBoxIsLikeOk)
{
    Start();
    ArmDirectly(DirectAlarm(atNotice, 20200ms, 10s));
    AtElapsed(11s, [] { Form2->UserCloseBox(); });
    Advance(11200ms);
    EXPECT_FALSE(Form2->Visible());
    EXPECT_TRUE(platform.user.ShownBoxes().empty()) << "no question is asked";
    EXPECT_EQ(Main().Tag(), 0);
    Advance(9500ms);
    EXPECT_TRUE(Form3->Visible()) << "the alarm goes ahead";
}

// A kitchen timer armed from the window, whose warning opens just before midnight: the
// countdown, and the main window's clock, date line, name day and hint all move on while the
// dialog waits.
TEST_F(WarningTest, CountsDownWhileTheMainWindowKeepsTicking)
{
    SetClock(46378.0 + 23 * sysutils::OneHour + 54 * sysutils::OneMinute + 50 * sysutils::OneSecond);
    Start();
    Advance(200ms); // between two ticks, so that no test below falls on a tick's instant
    ArmTimerFromTheWindow(10, 5);
    EXPECT_EQ(Form2->Edit1.Text(), "0:05:00") << "arming gives the dialog the lead text";
    const std::string nameDayBefore = Main().Label15.Caption();

    AtElapsed(300100ms, [] { EXPECT_FALSE(Form2->Visible()); });
    AtElapsed(300300ms, [] {
        ASSERT_TRUE(WarningOpen()) << "opens at 300.2 s: the alarm is at 600.2 s, the lead 5 minutes";
        EXPECT_EQ(Form2->Label2.Caption(), "0:05:00");
    });
    AtElapsed(301300ms, [] { EXPECT_EQ(Form2->Label2.Caption(), "0:04:59") << "one second later"; });
    // The hidden main window ticks with the hint, just after each whole second before the alarm.
    AtElapsed(311300ms, [&] {
        ASSERT_TRUE(WarningOpen());
        EXPECT_EQ(Form2->Label2.Caption(), "0:04:49");
        EXPECT_EQ(Main().Label1.Caption(), "0:00:01") << "the clock goes on";
        EXPECT_EQ(Main().Label2.Caption(), "středa  23.12.2026") << "so does the date line past midnight";
        EXPECT_NE(Main().Label15.Caption(), nameDayBefore) << "and the name day";
        EXPECT_EQ(Main().ikona.Hint(), "0:04:48") << "and the hint";
        ClickOk();
    });
    Advance(312s);
    EXPECT_FALSE(Form2->Visible());
    Advance(289s);
    EXPECT_TRUE(Form3->Visible()) << "the timer's alarm fires at its instant";
}

struct LayoutCase {
    const char* name;
    std::int32_t kind;
};

class WarningLayoutTest : public WarningTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(WarningLayoutTest, TheDialogFollowsTheSentencesWidth)
{
    Start();
    Form2->Label1.SetCaption("x"); // so that the opening must lay everything out afresh
    ArmDirectly(DirectAlarm(GetParam().kind, 60200ms, 30s));
    bool opened = false;
    AtElapsed(31s, [&] {
        opened = WarningOpen();
        const std::string sentence = *WarningSentence(GetParam().kind);
        EXPECT_EQ(Form2->Label1.Caption(), sentence);
        const int w = Form2->Label1.Width();
        EXPECT_EQ(w, HeadlessTextWidth(sentence)) << "the sentence's label is sized to its text";
        EXPECT_EQ(Form2->Label5.Width(), w) << "the explanation takes the sentence's width";
        EXPECT_EQ(Form2->Width(), w + 27) << "the dialog's outer width";
        EXPECT_EQ(Form2->BitBtn1.Left(), (w + 27 - 163) / 2) << "OK centred with Zrušit";
        EXPECT_EQ(Form2->BitBtn2.Left(), Form2->BitBtn1.Left() + 88);
        EXPECT_EQ(Form2->Label2.Left(), 96) << "the countdown stays over the blanks";
        EXPECT_EQ(Form2->BitBtn1.Top(), 88);
        ClickOk();
    });
    Advance(32s);
    EXPECT_TRUE(opened);
}

// The shortest and the longest sentence.
const LayoutCase layoutCases[] = {
    {"Notice", atNotice},
    {"LogOff", atLogOff},
};

INSTANTIATE_TEST_SUITE_P(Kinds, WarningLayoutTest, ::testing::ValuesIn(layoutCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(WarningTest, AKindOutsideTheListKeepsThePreviousSentence)
{
    Start();
    const auto openAndRead = [this](std::int32_t kind) {
        ArmDirectly(DirectAlarm(kind, 20200ms, 10s));
        std::string sentence;
        AtElapsed(Elapsed() + 10600ms, [&] {
            EXPECT_TRUE(WarningOpen()) << "kind " << kind << " opens the dialog";
            sentence = Form2->Label1.Caption();
            EXPECT_EQ(Form2->Width(), Form2->Label1.Width() + 27) << "and lays it out";
            ClickOk();
        });
        Advance(11s);
        return sentence;
    };
    EXPECT_EQ(openAndRead(9), *WarningSentence(atLogOff)) << "the design text before any warning";
    EXPECT_EQ(openAndRead(atRestart), *WarningSentence(atRestart));
    EXPECT_EQ(openAndRead(-1), *WarningSentence(atRestart)) << "the previous warning's sentence";
    EXPECT_EQ(openAndRead(6), *WarningSentence(atRestart));
}

TEST_F(WarningTest, TheWarningSoundStartsWithTheDialogAndIsNeverStoppedByIt)
{
    Start();
    const std::string chime = MakeSoundFile("chime.wav");
    ArmDirectly(DirectAlarm(atNotice, 20200ms, 10s).WarningSound(chime));
    AtElapsed(11s, [&] {
        ASSERT_TRUE(WarningOpen());
        EXPECT_THAT(platform.sound.Playing(), Contains(chime)) << "the sound plays as the dialog shows";
        EXPECT_THAT(platform.sound.Log(), ::testing::ElementsAre("1 open " + chime, "1 play"))
            << "the dialog's own player opens the file and plays it";
        ClickOk();
    });
    Advance(11200ms);
    EXPECT_THAT(platform.sound.Playing(), Contains(chime)) << "closing the dialog does not stop it";

    // A next warning without a sound leaves the first one playing too, and the alarm hiding that
    // dialog stops nothing either.
    ArmDirectly(DirectAlarm(atNotice, 20200ms, 10s));
    Advance(21s);
    EXPECT_TRUE(Form3->Visible());
    EXPECT_THAT(platform.sound.Playing(), Contains(chime));
    for (const std::string& entry : platform.sound.Log()) {
        EXPECT_THAT(entry, Not(::testing::HasSubstr("stop"))) << "nothing stopped the warning sound";
        EXPECT_THAT(entry, Not(::testing::HasSubstr("close")));
    }
}

TEST_F(WarningTest, AMissingWarningSoundIsSaidAndTheDialogOpensAfterTheBox)
{
    Start();
    const std::string missing = root + "/nowhere/chime.wav";
    ArmDirectly(DirectAlarm(atNotice, 60200ms, 300s).WarningSound(missing));
    ExpectBox("Soubor neexistuje", "Soubor " + missing + " neexistuje!", vcl::MB_ICONWARNING, vcl::IDOK, 3s);
    AtElapsed(3600ms, [this] {
        EXPECT_EQ(LastBox().ownerName, "Form2") << "the box is the dialog's";
        EXPECT_TRUE(WarningOpen()) << "the dialog is open once the box is closed";
        EXPECT_EQ(Form2->Label2.Caption(), "0:04:56") << "the time the box stayed open counts in the countdown: 3.5 s at its tick at 3.5 s";
        ClickOk();
    });
    Advance(4s);
    EXPECT_FALSE(Form2->Visible());
    EXPECT_THAT(platform.sound.Playing(), IsEmpty());
}

TEST_F(WarningTest, AnEmptyWarningSoundPlaysNothingAndSaysNothing)
{
    Start();
    ArmDirectly(DirectAlarm(atNotice, 20200ms, 10s));
    AtElapsed(11s, [] { ClickOk(); });
    Advance(11200ms);
    EXPECT_GT(Form2->ShownAt, 0) << "the dialog was shown";
    EXPECT_THAT(platform.sound.Log(), IsEmpty());
    EXPECT_TRUE(platform.user.ShownBoxes().empty());
}

// The pure rules behind the dialog.

TEST(WarningSentenceTest, EachKindHasItsSentenceWithNineteenBlanksForTheCountdown)
{
    const std::string lead = "Upozornění: za" + std::string(19, ' ');
    EXPECT_EQ(WarningSentence(atNotice), lead + "vyprší čas alarmu");
    EXPECT_EQ(WarningSentence(atLogOff), lead + "bude odhlášen aktuální uživatel");
    EXPECT_EQ(WarningSentence(atStandby), lead + "bude aktivován úsporný režim");
    EXPECT_EQ(WarningSentence(atRestart), lead + "bude restartován počítač");
    EXPECT_EQ(WarningSentence(atPowerOff), lead + "bude vypnut počítač");
    EXPECT_EQ(WarningSentence(atHibernate), lead + "bude hybernizován počítač");
    for (const std::int32_t outside : {-1, 6, 255})
        EXPECT_FALSE(WarningSentence(outside).has_value()) << "kind " << outside << " has no sentence";
}

struct LayOutCase {
    const char* name;
    int sentenceWidth;
    WarningLayout expected;
};

const LayOutCase layOutCases[] = {
    {"designWidth", 271, {271, 298, 67, 155}},
    {"evenSpan", 200, {200, 227, 32, 120}},
    {"oddSpanTruncates", 201, {201, 228, 32, 120}},
    {"narrowerThanTheButtons", 100, {100, 127, -18, 70}},
    {"justNarrowerTruncatesTowardZero", 135, {135, 162, 0, 88}},
};

TEST(LayOutWarningTest, ButtonsCentreInTheDialogAroundTheSentence)
{
    for (const LayOutCase& row : layOutCases) {
        const WarningLayout got = LayOutWarning(row.sentenceWidth);
        EXPECT_EQ(got.explanationWidth, row.expected.explanationWidth) << row.name;
        EXPECT_EQ(got.outerWidth, row.expected.outerWidth) << row.name;
        EXPECT_EQ(got.okLeft, row.expected.okLeft) << row.name;
        EXPECT_EQ(got.cancelLeft, row.expected.cancelLeft) << row.name;
    }
}

} // namespace
} // namespace tavenor::testing
