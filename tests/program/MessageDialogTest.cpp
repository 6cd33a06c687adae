// The message dialog: the notice shown without blocking, and the alarm sound silenced when it
// closes, however it is closed. How the dialogs look is tested on the Qt backend
// (program_qt/DialogsTest.cpp).

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "SavedStateSupport.h"
#include "app/DateTimeText.h"
#include "platform/sysutils/Clock.h"
#include "platform/vcl/Application.h"
#include "support/ProgramFixture.h"
#include "ui/Upozorneni.h"

namespace tavenor::testing {
namespace {

// A notice alarm put straight into the record, as arming leaves it, `secondsAhead` from now, with a
// warning `leadSeconds` before it when that is above 0.
void ArmNotice(double secondsAhead, const std::string& message, const std::string& alarmSound,
               double leadSeconds = 0, const std::string& warningSound = std::string())
{
    // The record is taken by reference, so the writes below change the form's own alarm and not a
    // copy.
    AlarmRecord& record = Form1->Record();
    // One reading of the clock serves both AlarmAt and ArmedAt, so the two lie exactly
    // `secondsAhead` apart.
    const sysutils::TDateTime now = sysutils::Now();
    record.Kind = atNotice;
    record.AlarmAt = now + secondsAhead * sysutils::OneSecond;
    // The lead is a length of time, not an instant: with 30 s ahead and a lead of 20 s the warning
    // falls due 10 s from now.
    record.WarningLead = leadSeconds * sysutils::OneSecond;
    record.ArmedAt = now;
    record.AtSetTime = false;
    record.AlarmMessage = message;
    record.AlarmSound = alarmSound;
    record.WarningSound = warningSound;
    // Without a lead no warning is pending, and the alarm goes straight to its firing.
    record.WarningPending = leadSeconds > 0;
    record.Armed = true;
    Form1->SetTag(0); // not cancelled
    Form1->Zruitalarm1.SetVisible(true);
    Form2->Edit1.SetText(DateTimeText(record.WarningLead));
}

class MessageDialogTest : public SavedStateTest {
protected:
    // A notice alarm with this message and sound, one second ahead, fired.
    void FireNotice(const std::string& message, const std::string& sound)
    {
        // ArmNotice reads the clock anew, so a second call in the same test counts its second from
        // where the first call left the time.
        ArmNotice(1, message, sound);
        // 1.5 s takes the loop past the alarm's one second with half a second to spare.
        Advance(1500ms);
        // A fatal assertion leaves only this helper; the test that called it runs on.
        ASSERT_FALSE(Main().Record().Armed) << "the notice must have fired";
    }

    // The sound log without the device numbers, which count every player made in the test.
    std::vector<std::string> SoundCalls() const
    {
        std::vector<std::string> calls;
        // Each entry is cut after its first space, so "1 stop" gives "stop". An entry without a
        // space is kept whole, because npos + 1 wraps round to 0.
        for (const std::string& entry : platform.sound.Log())
            calls.push_back(entry.substr(entry.find(' ') + 1));
        return calls;
    }
};

// One way for the user to close the message dialog. `name` only labels a failure; `close` performs
// the act on the Form3 that exists when it is called.
struct CloseWay {
    const char* name;
    std::function<void()> close;
};

// The list is built once and shared by the tests. Its lambdas capture nothing and look Form3 up at
// each call, so they stay usable after the program has been stopped and started again.
const std::vector<CloseWay>& CloseWays()
{
    static const std::vector<CloseWay> ways = {
        {"its OK button", [] { Form3->BitBtn1.UserClick(); }},
        {"its close box", [] { Form3->UserCloseBox(); }},
    };
    return ways;
}

// Each way of closing gets a run of its own, from Start to Stop, so the second way meets a newly
// opened sound and not the state left by the first.
TEST_F(MessageDialogTest, ClosingStopsAndClosesThePlayingAlarmSound)
{
    KeepSavedColour(); // its runs end without the close
    for (const CloseWay& way : CloseWays()) {
        SCOPED_TRACE(way.name);
        Start();
        const std::string sound = MakeSoundFile("alarm.wav");
        FireNotice("Čaj je hotový", sound);
        ASSERT_TRUE(Form3->Visible()) << "a notice shows the message dialog";
        EXPECT_EQ(Form3->Memo1.Text(), "Čaj je hotový");
        // Comparing with a list of one also proves that nothing else is playing.
        ASSERT_EQ(platform.sound.Playing(), std::vector<std::string>{sound});
        // Whatever starting the sound logged is dropped here, so that SoundCalls below holds only
        // what the closing did.
        platform.sound.ClearLog();

        way.close();
        EXPECT_FALSE(Form3->Visible()) << "closing only hides the dialog";
        EXPECT_TRUE(platform.sound.Playing().empty()) << "closing the dialog silences the alarm sound";
        EXPECT_EQ(SoundCalls(), (std::vector<std::string>{"stop", "close"})) << "Stop, then Close on the player";
        EXPECT_TRUE(Running());
        Stop();
    }
}

// The second notice fires while the dialog of the first is still open. That can happen only
// because the notice does not block: FireNotice returns with the dialog shown.
TEST_F(MessageDialogTest, TwoNoticesInARowLeaveTheSecondMessageAndOneCloseStopsTheSecondSound)
{
    Start();
    const std::string first = MakeSoundFile("first.wav");
    const std::string second = MakeSoundFile("second.wav");
    FireNotice("první", first);
    FireNotice("druhá", second);
    EXPECT_TRUE(Form3->Visible());
    EXPECT_EQ(Form3->Memo1.Text(), "druhá") << "the second notice replaces the text";
    EXPECT_EQ(platform.sound.Playing(), std::vector<std::string>{second})
        << "opening the second sound ended the first on the same player";

    // A single click must be enough, since both sounds went through the same player.
    Form3->BitBtn1.UserClick();
    EXPECT_TRUE(platform.sound.Playing().empty());
    EXPECT_FALSE(Form3->Visible());
}

// Both cases reach the inner loop with the dialog shown and no player open, one because none was
// ever opened, the other because an earlier close had closed it.
TEST_F(MessageDialogTest, ClosingWithNoSoundOpenDoesNothingAndShowsNoBox)
{
    KeepSavedColour(); // its runs end without the close
    struct Case {
        const char* name;
        bool withSound;
        bool soundEndsFirst;
    };
    const Case cases[] = {
        {"a notice without a sound", false, false},
        {"a sound already closed by an earlier close", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        FireNotice("Zpráva bez zvuku", c.withSound ? MakeSoundFile("once.wav") : std::string());
        // The sound is played and closed with OK, then a notice without a sound shows the dialog
        // again, leaving the player closed behind it.
        if (c.withSound) {
            Form3->BitBtn1.UserClick();
            FireNotice("Podruhé bez zvuku", std::string());
        }
        // The log and the boxes are emptied after the preparation, so the checks after the loop
        // speak only of the closings in it.
        platform.sound.ClearLog();
        platform.user.ForgetShownBoxes();

        for (const CloseWay& way : CloseWays()) {
            // Show brings the dialog back after the previous close hid it. No alarm fires here, so
            // no sound is opened.
            Form3->Show();
            way.close();
            EXPECT_FALSE(Form3->Visible()) << way.name;
        }
        // Checked once after the loop, this covers both ways of closing.
        EXPECT_TRUE(platform.sound.Log().empty()) << "Stop fails on a closed player and Close is skipped";
        EXPECT_TRUE(platform.user.ShownBoxes().empty()) << "the failure of Stop is swallowed, not reported";
        EXPECT_TRUE(Running());
        Stop();
    }
}

TEST_F(MessageDialogTest, ASoundThatEndedByItselfIsStillClosed)
{
    Start();
    FireNotice("Konec písničky", MakeSoundFile("short.wav"));
    // The sound runs out while the dialog is still open. The log is cleared only afterwards, so
    // the two calls expected below come from the closing alone.
    platform.sound.FinishAll();
    platform.sound.ClearLog();
    Form3->UserCloseBox();
    EXPECT_EQ(SoundCalls(), (std::vector<std::string>{"stop", "close"}))
        << "the player is still open after its sound ended, so Close runs";
    EXPECT_TRUE(platform.user.ShownBoxes().empty());
}

TEST_F(MessageDialogTest, ShowsWhileTheMainWindowIsInTheTrayAndClosingLeavesItThere)
{
    Start();
    // The alarm is armed through the form, because ArmNotice only fills the record and does not
    // hide the main window.
    ArmTimer(1, "Vstávej");
    ASSERT_FALSE(Main().Visible()) << "arming hides the main window to the tray";
    // The timer is set to one minute; 61 s takes it one second past its end.
    Advance(61s);
    ASSERT_TRUE(Form3->Visible()) << "the notice shows with the main window in the tray";
    EXPECT_EQ(Form3->Memo1.Text(), "Vstávej");
    EXPECT_FALSE(Main().Visible()) << "showing the notice does not bring the main window back";

    Form3->BitBtn1.UserClick();
    EXPECT_FALSE(Form3->Visible());
    EXPECT_FALSE(Main().Visible()) << "closing the notice leaves the main window in the tray";
    EXPECT_EQ(Main().Obnovit1.Caption(), "Obnovit");
}

TEST_F(MessageDialogTest, ClosingLeavesTheWarningSoundAlone)
{
    Start();
    const std::string warning = MakeSoundFile("warning.wav");
    // With 30 s ahead and a lead of 20 s the warning opens at 10 s, and the test ends at 12 s,
    // long before the notice itself would fire and open the dialog.
    ArmNotice(30, "S upozorněním", std::string(), 20, warning);
    // The warning opens at 10 s with its sound; while it is open the message dialog is closed.
    platform.loop.At(11s, [&] {
        // A fatal assertion here leaves only this lambda, so the steps below it are skipped while
        // the test goes on after Advance.
        ASSERT_TRUE(Form2->Visible()) << "the warning is open";
        Form3->Show();
        Form3->UserCloseBox();
        EXPECT_EQ(platform.sound.Playing(), std::vector<std::string>{warning})
            << "the message dialog never touches the warning's player";
        // The warning is closed from within the loop, while Advance is still running, so that it
        // is gone by the check at the end.
        Form2->BitBtn1.UserClick();
    });
    Advance(12s);
    EXPECT_FALSE(Form2->Visible());
}

} // namespace
} // namespace tavenor::testing
