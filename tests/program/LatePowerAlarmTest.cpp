// A power alarm whose instant passes while the computer sleeps is not carried out the moment it
// wakes: it warns first, one warning lead from the resume (at least a minute), and the user can
// still cancel it. A notice, and a power alarm found on time, fire as they always do.

#include <gmock/gmock.h>

#include <chrono>
#include <functional>

#include "app/TrayHint.h"
#include "app/Warning.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MessageBox.h"
#include "platform/os/Registry.h"
#include "program/DirectArming.h"
#include "program/SavedStateSupport.h"
#include "support/ProgramFixture.h"

namespace tavenor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LatePowerAlarmTest : public ProgramFixture {
protected:
    // Runs `action` when the virtual time since start-up reaches `sinceStart`, inside whatever
    // wait is open then.
    void AtElapsed(std::chrono::milliseconds sinceStart, std::function<void()> action)
    {
        platform.loop.At(sinceStart - platform.loop.MonotonicNow().time_since_epoch(), std::move(action));
    }
    // The machine sleeps for `duration`: the clocks move on, no timer runs.
    void Sleep(std::chrono::milliseconds duration) { platform.loop.Suspend(duration); }
    static bool WarningOpen() { return Form2->Visible() && Form2->InModalWait(); }
    bool Terminated() const { return vcl::Application->Terminated(); }

    // An alarm clock powering off 400.2 s after start-up, warning `lead` before (0: none);
    // the machine sleeps through it from the first second for ten minutes. The program hears of
    // the resume at 1.0 s and ticks at once.
    void SleepThroughAPowerOff(std::chrono::seconds lead)
    {
        Start();
        ArmDirectly(DirectAlarm(atPowerOff, 400200ms, lead).AsClock());
        if (lead == 0s)
            Main().Record().WarningPending = false; // armed without the warning box ticked
        Advance(1s);
        Sleep(10min);
    }
};

struct LeadCase {
    const char* name;
    std::chrono::seconds lead;     // as armed
    const char* shownLead;         // where the countdown starts after the resume
    const char* hintLater;         // the tray hint at 2.1 s
    std::chrono::seconds toAction; // from the tick at the resume
};

const LeadCase leadCases[] = {
    {"WithoutAWarning", 0s, "0:01:00", "0:00:59", 60s},
    {"WithAWarningShorterThanAMinute", 20s, "0:01:00", "0:00:59", 60s},
    {"WithAWarningOfFiveMinutes", 300s, "0:05:00", "0:04:59", 300s},
};

void PrintTo(const LeadCase& row, std::ostream* out)
{
    *out << row.name;
}

class EachLead : public LatePowerAlarmTest, public ::testing::WithParamInterface<LeadCase> {};

TEST_P(EachLead, TheWarningOpensAfterTheResumeAndTheCountdownsEndPowersOff)
{
    const LeadCase& row = GetParam();
    SleepThroughAPowerOff(row.lead);
    bool checked = false;
    AtElapsed(1400ms, [&] {
        checked = true;
        EXPECT_TRUE(WarningOpen()) << "the first tick after the resume warns instead of acting";
        EXPECT_EQ(Form2->Label2.Caption(), row.shownLead) << "the countdown starts from the lead, at least a minute";
        EXPECT_EQ(Form2->Label1.Caption(), *WarningSentence(atPowerOff));
        EXPECT_THAT(platform.power.requests, IsEmpty()) << "nothing is powered off yet";
    });
    AtElapsed(2100ms, [&] { EXPECT_EQ(Main().ikona.Hint(), row.hintLater) << "the hint counts down to the new instant"; });
    AtElapsed(1000ms + row.toAction - 100ms, [&] {
        EXPECT_TRUE(WarningOpen());
        EXPECT_THAT(platform.power.requests, IsEmpty()) << "not before the countdown's end";
    });
    Advance(row.toAction + 1s);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(Form2->Visible()) << "the firing hides the dialog";
    EXPECT_THAT(platform.power.requests, ElementsAre(os::PowerRequest::PowerOff)) << "at the countdown's end";
    EXPECT_TRUE(Terminated());
}

TEST_P(EachLead, TheSavedAlarmClockHoldsTheNewInstantWhileTheWarningIsOpen)
{
    SleepThroughAPowerOff(GetParam().lead);
    bool checked = false;
    AtElapsed(1400ms, [&] {
        checked = true;
        os::TRegistry hive(ConfigFolderFile("registry.reg"));
        ASSERT_TRUE(hive.OpenKey(AliceKey, false));
        EXPECT_EQ(hive.ReadFloat("Kdy"), Main().Record().AlarmAt) << "a crash now would restore the new instant";
        EXPECT_GT(Main().Record().AlarmAt, Now()) << "which lies ahead";
    });
    Advance(GetParam().toAction + 1s);
    EXPECT_TRUE(checked);
}

TEST_P(EachLead, OkLetsThePowerOffGoAheadAtTheCountdownsEnd)
{
    const LeadCase& row = GetParam();
    SleepThroughAPowerOff(row.lead);
    AtElapsed(5s, [] {
        ASSERT_TRUE(WarningOpen());
        Form2->BitBtn1.UserClick();
    });
    AtElapsed(1000ms + row.toAction - 100ms, [&] {
        EXPECT_FALSE(Form2->Visible()) << "OK closed the dialog";
        EXPECT_THAT(platform.power.requests, IsEmpty());
    });
    Advance(row.toAction + 1s);
    EXPECT_THAT(platform.power.requests, ElementsAre(os::PowerRequest::PowerOff));
}

TEST_P(EachLead, ZrusitCancelsThePowerOff)
{
    const LeadCase& row = GetParam();
    SleepThroughAPowerOff(row.lead);
    ExpectBox("Zrušení alarmu", "Opravdu chcete zrušit alarm?", vcl::MB_ICONQUESTION | vcl::MB_YESNO, vcl::IDYES);
    AtElapsed(5s, [] {
        ASSERT_TRUE(WarningOpen());
        Form2->BitBtn2.UserClick();
    });
    Advance(row.toAction + 60s);
    EXPECT_FALSE(Form2->Visible());
    EXPECT_THAT(platform.power.requests, IsEmpty()) << "a cancelled alarm never acts";
    EXPECT_EQ(Main().Tag(), 1) << "Cancelled, kept in the main window's Tag";
    EXPECT_FALSE(Terminated());
}

INSTANTIATE_TEST_SUITE_P(Leads, EachLead, ::testing::ValuesIn(leadCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(LatePowerAlarmTest, ALateNoticeFiresAtOnce)
{
    Start();
    ArmDirectly(DirectAlarm(atNotice, 3200ms, 0s).AsClock().Message("Vstávej"));
    Advance(1s);
    Sleep(10min);
    Advance(500ms);
    EXPECT_TRUE(Form3->Visible()) << "a late message harms nobody: it comes at the first tick";
    EXPECT_EQ(Form2->ShownAt, 0) << "without a warning";
    EXPECT_FALSE(Main().Record().Armed);
}

TEST_F(LatePowerAlarmTest, APowerAlarmFoundWithinAMinuteOfItsInstantActsAtOnce)
{
    Start();
    ArmDirectly(DirectAlarm(atRestart, 3200ms, 0s).AsClock());
    Main().Record().WarningPending = false;
    Advance(1s);
    Sleep(54s); // wakes 51.8 s past the instant
    Advance(500ms);
    EXPECT_THAT(platform.power.requests, ElementsAre(os::PowerRequest::Restart));
    EXPECT_EQ(Form2->ShownAt, 0);
}

// The warning was already open when the machine went to sleep: it makes way for a fresh one that
// counts down from the full lead after the resume.
TEST_F(LatePowerAlarmTest, AWarningOpenBeforeTheSleepStartsAgainAfterTheResume)
{
    Start();
    ArmDirectly(DirectAlarm(atStandby, 90200ms, 60s).AsClock());
    AtElapsed(31s, [&] {
        ASSERT_TRUE(WarningOpen()) << "the warning opened at 30.2 s";
        Sleep(10min);
    });
    AtElapsed(31400ms, [&] { // the fresh warning opened at the resume, at 31.0 s
        EXPECT_TRUE(WarningOpen());
        EXPECT_EQ(Form2->Label2.Caption(), "0:01:00") << "the countdown starts again";
        EXPECT_THAT(platform.power.requests, IsEmpty());
    });
    Advance(31500ms + 61s);
    EXPECT_THAT(platform.power.requests, ElementsAre(os::PowerRequest::Standby)) << "once, after the new countdown";
    EXPECT_FALSE(Form2->Visible());
    EXPECT_FALSE(Form2->InModalWait()) << "no wait is left open";
}

} // namespace
} // namespace tavenor::testing
