// The half-second tick on the headless program: when an armed alarm fires, what firing does with
// the sound, the notice and the power actions, the two ways of cancelling, and the nested ticks
// that run while a box or the warning dialog waits.

#include "AlarmEntry.h"
#include "app/TrayHint.h"
#include "platform/sysutils/Conversions.h"
#include "platform/vcl/MessageBox.h"
#include "support/ProgramFixture.h"

namespace tavenor::testing {
namespace {

using sysutils::OneMillisecond;
using sysutils::OneMinute;
using sysutils::OneSecond;

// Runs the headless program on a virtual clock and checks what its periodic tick does to an armed
// alarm. An alarm gets in by one of two ways: PutInRecord writes the live record directly, and
// ArmTimer goes through the window's fields like a user. Advance then moves the clock and runs the
// ticks due, after which the tests read the record, the forms, the boxes and the power requests.
// The order matters: where the clock is set, that comes before Start, the record is filled after
// it, and expected boxes and timed callbacks are registered before the step that waits on them.
constexpr const char* CancelCaption = "Zrušení alarmu";
constexpr const char* CancelQuestion = "Opravdu chcete zrušit alarm?";

class TickTest : public ProgramFixture {
protected:
    // The wall clock at virtual 0 ms, so that the instant of the tick at `ms` is known exactly:
    // the loop reads the clock as this plus ms milliseconds.
    static constexpr sysutils::TDateTime Start0 = 46378.0 + 10.0 / 24;
    // Uses the same double expression as the loop's clock, so AtMs(1500) and the reading at 1500
    // ms are the same value. Summing the steps one by one could round differently and break the
    // test of an exact match.
    static sysutils::TDateTime AtMs(std::int64_t ms) { return Start0 + static_cast<double>(ms) * OneMillisecond; }

    // An alarm as the restore at start-up leaves it: in the record, without the tray item.
    void PutInRecord(sysutils::TDateTime at, std::int32_t kind, const std::string& message = "")
    {
        // The reference is to the live record, so the ticks see these values at once. WarningLead
        // and WarningPending stay as they were; a test that needs them sets them itself.
        AlarmRecord& r = Main().Record();
        r.AlarmAt = at;
        r.Kind = kind;
        r.AlarmMessage = message;
        r.Armed = true;
    }

    // A timer armed from the window: `seconds` ahead, with a warning `leadSeconds` before it; a
    // lead of 0 leaves the lead field as it is (0 on a fresh start).
    void ArmTimer(int seconds, int leadSeconds, int kind = atNotice)
    {
        // Splits the time into minutes and seconds as a user would type it: 90 gives 1 and 30, 20
        // gives 0 and 20. Going through the window also shows the tray item and hides the window,
        // which PutInRecord does not.
        AlarmEntry entry;
        entry.hours = "0";
        entry.minutes = sysutils::IntToStr(seconds / 60);
        entry.seconds = sysutils::IntToStr(seconds % 60);
        entry.kind = kind;
        if (leadSeconds > 0)
            entry.lead = sysutils::IntToStr(leadSeconds);
        entry.leadUnit = 0;
        FillAndActivate(Main(), entry);
        ASSERT_TRUE(Main().Record().Armed);
    }

    void ExpectCancelQuestion(int answer)
    {
        ExpectBox(CancelCaption, CancelQuestion, vcl::MB_ICONQUESTION | vcl::MB_YESNO, answer);
    }
    // Disarmed is taken as fired. A yes to the tray's cancel question disarms as well, so this
    // means firing only in tests where nothing was cancelled that way.
    bool Fired() { return !Main().Record().Armed; }
};

TEST_F(TickTest, AnAlarmWhoseInstantEqualsTheReadingFiresInThatTick)
{
    SetClock(Start0);
    Start();
    PutInRecord(AtMs(1500), atNotice, "Teď");
    Advance(1s);
    EXPECT_FALSE(Fired()) << "the tick at 1.0 s reads an instant before the alarm";
    Advance(500ms);
    EXPECT_TRUE(Fired()) << "the tick at 1.5 s reads exactly the alarm's instant";
    EXPECT_TRUE(Form3->Visible());
}

TEST_F(TickTest, AnAlarmAMillisecondAfterTheReadingWaitsForTheNextTick)
{
    SetClock(Start0);
    Start();
    PutInRecord(AtMs(1501), atNotice);
    Advance(1500ms);
    EXPECT_FALSE(Fired());
    Advance(500ms);
    EXPECT_TRUE(Fired());
}

TEST_F(TickTest, AnAlarmAlreadyPastFiresWithoutItsPendingWarning)
{
    Start();
    // The alarm is ten minutes past and its warning was due fifteen minutes ago, so both are
    // overdue in the first tick. Firing has to win, or a late start would open a warning for
    // something already over.
    PutInRecord(Now() - 10 * OneMinute, atNotice, "Zmeškáno");
    Main().Record().WarningLead = 5 * OneMinute;
    Main().Record().WarningPending = true;
    Advance(500ms);
    EXPECT_TRUE(Fired());
    EXPECT_TRUE(Form3->Visible());
    EXPECT_EQ(Form3->Memo1.Text(), "Zmeškáno");
    EXPECT_FALSE(Form2->Visible());
    EXPECT_EQ(Form2->ShownAt, 0.0) << "the warning dialog never opened";
    EXPECT_TRUE(Main().Record().WarningPending) << "firing leaves the pending warning alone";
}

TEST_F(TickTest, ALeadOfZeroNeverWarns)
{
    Start();
    ArmTimer(3, 0); // the lead field's initial 0
    // Arming sets WarningPending even with a zero lead, so the flag alone must not open the
    // dialog.
    ASSERT_TRUE(Main().Record().WarningPending);
    Advance(4s);
    EXPECT_TRUE(Fired());
    EXPECT_EQ(Form2->ShownAt, 0.0);
}

TEST_F(TickTest, ArmingShowsTheTrayItemAndFiringHidesIt)
{
    Start();
    EXPECT_FALSE(Main().Zruitalarm1.Visible()) << "hidden at start-up";
    ArmTimer(2, 0);
    EXPECT_TRUE(Main().Zruitalarm1.Visible());
    Advance(3s);
    EXPECT_TRUE(Fired());
    EXPECT_FALSE(Main().Zruitalarm1.Visible());
}

TEST_F(TickTest, ZrusitAlarmFromTheTrayAnsweredYesDisarms)
{
    Start();
    // The warning is due at 30 s and the alarm at 60 s. The last Advance ends at 90.5 s, past
    // both, so the closing checks would catch either one surviving the cancel.
    ArmTimer(60, 30);
    ExpectCancelQuestion(vcl::IDYES);
    ExpectBox(CancelCaption, "Alarm byl zrušen.", vcl::MB_ICONINFORMATION);
    Main().Zruitalarm1.UserClick();
    EXPECT_FALSE(Main().Record().Armed);
    EXPECT_FALSE(Main().Record().WarningPending);
    EXPECT_FALSE(Main().Zruitalarm1.Visible());
    for (const auto& box : platform.user.ShownBoxes())
        EXPECT_EQ(box.ownerName, "Form1");
    Advance(500ms);
    EXPECT_EQ(Main().ikona.Hint(), ProductText) << "the next tick shows the product text";
    Advance(90s);
    EXPECT_FALSE(Form2->Visible()) << "no warning";
    EXPECT_FALSE(Form3->Visible()) << "nothing fires";
}

TEST_F(TickTest, ZrusitAlarmAnsweredYesAfterTheAlarmFiredSaysNothingWasCancelled)
{
    Start();
    // The alarm is due at 5 s and the question is held for 10 s, so ticks nested in the box fire
    // it halfway. The handler then gets a yes for an alarm that is gone and must look at the
    // record again before it reports a cancel. The held box moves the clock, so no Advance is
    // needed.
    ArmTimer(5, 0);
    // The question stays open for ten seconds; the alarm fires inside it.
    ExpectBox(CancelCaption, "Opravdu chcete zrušit alarm?", vcl::MB_ICONQUESTION | vcl::MB_YESNO, vcl::IDYES, 10s);
    Main().Zruitalarm1.UserClick();
    EXPECT_TRUE(Fired());
    EXPECT_TRUE(Form3->Visible()) << "the alarm fired while the question was open";
    for (const auto& box : platform.user.ShownBoxes())
        EXPECT_NE(box.text, "Alarm byl zrušen.") << "an alarm that already fired was not cancelled";
}

TEST_F(TickTest, ZrusitAlarmFromTheTrayAnsweredNoChangesNothing)
{
    Start();
    ArmTimer(20, 0);
    ExpectCancelQuestion(vcl::IDNO);
    Main().Zruitalarm1.UserClick();
    EXPECT_TRUE(Main().Record().Armed);
    EXPECT_TRUE(Main().Record().WarningPending);
    EXPECT_TRUE(Main().Zruitalarm1.Visible());
    Advance(21s);
    EXPECT_TRUE(Fired());
    EXPECT_TRUE(Form3->Visible());
}

TEST_F(TickTest, ZrusitInTheWarningAnsweredYesKeepsTheAlarmArmedButItNeverFires)
{
    Start();
    ArmTimer(20, 10);
    const sysutils::TDateTime alarmAt = Main().Record().AlarmAt;
    bool asked = false;
    // The warning opens ten seconds before the alarm; two seconds later the user presses "Zrušit".
    platform.loop.At(12s, [&] {
        ASSERT_TRUE(Form2->Visible() && Form2->InModalWait());
        asked = true;
        // This click runs inside the dialog's wait, which itself runs inside the tick that opened
        // the dialog. The question box nests a third level, and all of them unwind before Advance
        // returns.
        Form2->BitBtn2.UserClick();
    });
    ExpectCancelQuestion(vcl::IDYES);
    Advance(13s);
    ASSERT_TRUE(asked);
    EXPECT_EQ(platform.user.ShownBoxes().back().ownerName, "Form2") << "asked by the warning dialog";
    EXPECT_FALSE(Form2->Visible());
    EXPECT_EQ(platform.loop.WaitDepth(), 0) << "the tick that opened the dialog has gone on";
    EXPECT_FALSE(Main().Zruitalarm1.Visible());
    EXPECT_TRUE(Main().Record().Armed) << "a cancelled alarm stays armed";
    // Armed is true after both answers; Tag is 1 after yes and 0 after no, so it is what tells a
    // silenced alarm from a live one.
    EXPECT_EQ(Main().Tag(), 1);

    // The hint keeps counting down to the instant, and then counts the time since.
    Advance(500ms);
    EXPECT_EQ(Main().ikona.Hint(), TrayHintText(true, alarmAt, Now()));
    EXPECT_NE(Main().ikona.Hint(), ProductText);
    Advance(60s);
    EXPECT_TRUE(Main().Record().Armed) << "it never fires";
    EXPECT_FALSE(Form3->Visible());
    EXPECT_EQ(Main().ikona.Hint(), TrayHintText(true, alarmAt, Now()));
    EXPECT_LT(alarmAt, Now());
}

TEST_F(TickTest, ZrusitInTheWarningAnsweredNoLetsTheAlarmFire)
{
    Start();
    ArmTimer(20, 10);
    platform.loop.At(12s, [] { Form2->BitBtn2.UserClick(); });
    ExpectCancelQuestion(vcl::IDNO);
    Advance(13s);
    EXPECT_FALSE(Form2->Visible()) << "the dialog closes all the same";
    EXPECT_TRUE(Main().Zruitalarm1.Visible());
    EXPECT_EQ(Main().Tag(), 0);
    Advance(8s);
    EXPECT_TRUE(Fired());
    EXPECT_TRUE(Form3->Visible());
}

TEST_F(TickTest, TheAlarmFiresOnTimeWhileTheWarningDialogIsStillOpen)
{
    Start();
    ArmTimer(20, 10);
    // Nobody answers the warning: the tick that opened it waits in the dialog while later ticks
    // run inside that wait, and one of them fires the alarm.
    bool openAt19 = false;
    platform.loop.At(19s, [&] { openAt19 = Form2->Visible() && Form2->InModalWait() && platform.loop.WaitDepth() > 0; });
    Advance(21s);
    EXPECT_TRUE(openAt19);
    EXPECT_TRUE(Fired());
    EXPECT_FALSE(Form2->Visible()) << "firing hides the dialog";
    EXPECT_FALSE(Form2->InModalWait()) << "and its wait ends";
    EXPECT_EQ(platform.loop.WaitDepth(), 0);
    EXPECT_TRUE(Form3->Visible());

    // A later alarm's warning opens the dialog normally.
    Form3->Hide();
    // Arming hid the window in the tray, and this item toggles it back before the second alarm is
    // typed in.
    Main().Obnovit1.UserClick();
    ArmTimer(20, 10);
    bool open = false;
    platform.loop.At(12s, [&] {
        open = Form2->Visible() && Form2->InModalWait();
        Form2->BitBtn1.UserClick();
    });
    Advance(13s);
    EXPECT_TRUE(open);
    EXPECT_FALSE(Form2->Visible());
    Advance(8s);
    EXPECT_TRUE(Fired());
}

TEST_F(TickTest, ASoundThatCannotPlayHoldsThePowerActionUntilItsBoxIsClosed)
{
    Start();
    AlarmEntry entry;
    entry.minutes = "0";
    entry.seconds = "2";
    entry.kind = atStandby;
    entry.alarmSound = root + "/chybí.wav";
    FillAndActivate(Main(), entry);
    ASSERT_TRUE(Main().Record().Armed);

    headless::ExpectedBox box;
    box.caption = "Nelze přehrát soubor";
    box.text = "Nelze přehrát soubor " + root + "/chybí.wav!";
    box.flags = vcl::MB_ICONWARNING;
    // The box opens at 2 s and is held until 7 s, which leaves room for the callbacks 1 s and 4 s
    // after opening, at 3 s and 6 s on the clock.
    box.hold = 5s;
    std::string clockWhileOpen;
    // Starts as true, and the clock text starts empty, so callbacks that never ran make both
    // checks fail.
    bool requestedWhileOpen = true;
    box.whileOpen = [&] {
        // Ticks go on while the box waits. Were the alarm still armed then, the next tick would
        // fire it again and open another box.
        EXPECT_FALSE(Main().Record().Armed) << "disarmed before the box could wait";
        // Nothing is armed any more: the tick comes only when the window is shown from the tray.
        platform.loop.At(1s, [&] { Main().ikona.ShowMainForm(); });
        platform.loop.At(4s, [&] {
            clockWhileOpen = Main().Label1.Caption();
            requestedWhileOpen = !platform.power.requests.empty();
        });
    };
    platform.user.ExpectBox(std::move(box));
    Advance(3s);

    EXPECT_FALSE(requestedWhileOpen) << "the power action waits for the box";
    EXPECT_EQ(clockWhileOpen, "10:00:06") << "ticks ran while the box was open, each second of the shown window";
    ASSERT_EQ(platform.power.requests.size(), 1u) << "the action runs once, after the box";
    EXPECT_EQ(platform.power.requests[0], os::PowerRequest::Standby);
    Advance(30s);
    EXPECT_EQ(platform.power.requests.size(), 1u) << "no nested or later tick fires it again";
    EXPECT_EQ(platform.user.ShownBoxes().size(), 1u);
}

TEST_F(TickTest, TheAlarmSoundPlaysWhenItCan)
{
    Start();
    const std::string sound = MakeSoundFile("budik.wav");
    PutInRecord(Now() + OneSecond, atNotice);
    Main().Record().AlarmSound = sound;
    Advance(1500ms);
    EXPECT_TRUE(Fired());
    EXPECT_EQ(platform.sound.Playing(), std::vector<std::string>{sound});
}

TEST_F(TickTest, AnEmptySoundPlaysNothingAndShowsNoBox)
{
    Start();
    PutInRecord(Now() + OneSecond, atStandby);
    Advance(1500ms);
    EXPECT_TRUE(Fired());
    EXPECT_TRUE(platform.sound.Log().empty());
    EXPECT_EQ(platform.power.requests.size(), 1u);
}

class UnknownKindTest : public TickTest, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(UnknownKindTest, FiresWithNoAction)
{
    Start();
    const std::string sound = MakeSoundFile("zvuk.wav");
    PutInRecord(Now() + OneSecond, GetParam(), "nic");
    Main().Record().AlarmSound = sound;
    // PutInRecord leaves the item hidden, so it is shown by hand; otherwise the check that firing
    // hides it would pass without proof.
    Main().Zruitalarm1.SetVisible(true);
    Advance(1500ms);
    EXPECT_TRUE(Fired());
    EXPECT_FALSE(Main().Zruitalarm1.Visible());
    EXPECT_EQ(platform.sound.Playing(), std::vector<std::string>{sound}) << "the sound step still runs";
    EXPECT_FALSE(Form3->Visible()) << "no notice";
    EXPECT_TRUE(platform.power.requests.empty()) << "no power action";
    EXPECT_TRUE(Main().Visible());
}

// A negative kind, 6 and 1000 match no action. Such a kind still disarms the alarm, plays its
// sound and hides the tray item.
INSTANTIATE_TEST_SUITE_P(SavedKinds, UnknownKindTest, ::testing::Values(-1, 6, 1000));

struct NoticeCase {
    const char* name;
    const char* message;
};

class NoticeTest : public TickTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(NoticeTest, ShowsTheMessageAsTheWholeMemoWithoutWaiting)
{
    Start();
    // Two old lines are put in first, so that a notice that appended to the memo, or an empty
    // message that left it alone, would show up.
    Form3->Memo1.SetText("text z dřívějška\nna dvou řádcích");
    PutInRecord(Now() + OneSecond, atNotice, GetParam().message);
    Advance(1500ms);
    EXPECT_TRUE(Fired());
    EXPECT_TRUE(Form3->Visible());
    EXPECT_FALSE(Form3->InModalWait()) << "shown without waiting";
    EXPECT_EQ(Form3->Memo1.Text(), GetParam().message);
    EXPECT_TRUE(platform.power.requests.empty());
}

INSTANTIATE_TEST_SUITE_P(Messages, NoticeTest,
                         ::testing::Values(NoticeCase{"Empty", ""}, NoticeCase{"Czech", "Zalít květiny, ať neuschnou!"}),
                         [](const ::testing::TestParamInfo<NoticeCase>& row) { return std::string(row.param.name); });

TEST_F(TickTest, TheClockAndHintGoOnWhileTheWarningIsOpen)
{
    Start();
    ArmTimer(30, 20);
    std::string hintAt11, hintAt14, clockAt14;
    bool pendingAt14 = true;
    platform.loop.At(11s, [&] {
        ASSERT_TRUE(Form2->Visible() && Form2->InModalWait());
        hintAt11 = Main().ikona.Hint();
    });
    // The hidden window ticks with the hint, just after each whole second before the alarm at 30 s.
    platform.loop.At(14100ms, [&] {
        hintAt14 = Main().ikona.Hint();
        clockAt14 = Main().Label1.Caption();
        pendingAt14 = Main().Record().WarningPending;
        Form2->BitBtn1.UserClick();
    });
    Advance(15s);
    EXPECT_EQ(clockAt14, "10:00:14");
    // At 11 s the last tick came just after 10 s, with a little under 20 s left, cut to 19. At
    // 14.1 s the last came just after 14 s, with a little under 16 s left, cut to 15.
    EXPECT_EQ(hintAt11, "0:00:19");
    EXPECT_EQ(hintAt14, "0:00:15");
    EXPECT_FALSE(pendingAt14) << "cleared before the dialog opened";
    EXPECT_FALSE(Form2->Visible());
    EXPECT_TRUE(Main().Record().Armed) << "OK lets the alarm go ahead";
}

} // namespace
} // namespace tavenor::testing
