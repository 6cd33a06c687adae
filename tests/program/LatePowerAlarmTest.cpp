// A power alarm whose instant passes while the computer sleeps is not carried out the moment it
// wakes: it warns first, one warning lead from the resume (at least a minute), and the user can
// still cancel it. A notice, and a power alarm found on time, fire as they always do.

#include <gmock/gmock.h>

#include <functional>

#include "app/TrayHint.h"
#include "app/Warning.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MessageBox.h"
#include "program/DirectArming.h"
#include "support/ProgramFixture.h"

namespace tavenor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LatePowerAlarmTest : public ProgramFixture {
protected:
    // Runs `action` when the virtual time since start-up reaches `second`, inside whatever wait is
    // open then.
    void AtSecond(double second, std::function<void()> action)
    {
        platform.loop.At(static_cast<std::int64_t>(second * 1000) - platform.loop.MonotonicMs(), std::move(action));
    }
    // The machine sleeps for `minutes`: the clocks move on, no timer runs.
    void Sleep(double minutes) { platform.loop.JumpClock(minutes * sysutils::OneMinute); }
    static bool WarningOpen() { return Form2->Visible() && Form2->InModalWait(); }
    bool Terminated() const { return vcl::Application->Terminated(); }

    // An alarm clock powering off 400.2 s after start-up, warning `leadSeconds` before (0: none);
    // the machine sleeps through it from the first second for ten minutes. The first tick after
    // the resume is the one at 1.5 s.
    void SleepThroughAPowerOff(double leadSeconds)
    {
        Start();
        ArmDirectly(DirectAlarm(atPowerOff, 400.2, leadSeconds).AsClock());
        if (leadSeconds == 0)
            Main().Record().WarningPending = false; // armed without the warning box ticked
        Advance(1);
        Sleep(10);
    }
};

struct LeadCase {
    const char* name;
    double leadSeconds;     // as armed
    const char* shownLead;  // where the countdown starts after the resume
    const char* hintLater;  // the tray hint half a second later
    double secondsToAction; // from the tick after the resume
};

const LeadCase leadCases[] = {
    {"WithoutAWarning", 0, "0:01:00", "0:00:59", 60},
    {"WithAWarningShorterThanAMinute", 20, "0:01:00", "0:00:59", 60},
    {"WithAWarningOfFiveMinutes", 300, "0:05:00", "0:04:59", 300},
};

void PrintTo(const LeadCase& row, std::ostream* out)
{
    *out << row.name;
}

class EachLead : public LatePowerAlarmTest, public ::testing::WithParamInterface<LeadCase> {};

TEST_P(EachLead, TheWarningOpensAfterTheResumeAndTheCountdownsEndPowersOff)
{
    const LeadCase& row = GetParam();
    SleepThroughAPowerOff(row.leadSeconds);
    bool checked = false;
    AtSecond(1.6, [&] {
        checked = true;
        EXPECT_TRUE(WarningOpen()) << "the first tick after the resume warns instead of acting";
        EXPECT_EQ(Form2->Label2.Caption(), row.shownLead) << "the countdown starts from the lead, at least a minute";
        EXPECT_EQ(Form2->Label1.Caption(), *WarningSentence(atPowerOff));
        EXPECT_THAT(platform.power.requests, IsEmpty()) << "nothing is powered off yet";
    });
    AtSecond(2.1, [&] { EXPECT_EQ(Main().ikona.Hint(), row.hintLater) << "the hint counts down to the new instant"; });
    AtSecond(1.5 + row.secondsToAction - 0.5, [&] {
        EXPECT_TRUE(WarningOpen());
        EXPECT_THAT(platform.power.requests, IsEmpty()) << "not before the countdown's end";
    });
    Advance(row.secondsToAction + 1);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(Form2->Visible()) << "the firing hides the dialog";
    EXPECT_THAT(platform.power.requests, ElementsAre(os::PowerRequest::PowerOff)) << "at the countdown's end";
    EXPECT_TRUE(Terminated());
}

TEST_P(EachLead, OkLetsThePowerOffGoAheadAtTheCountdownsEnd)
{
    const LeadCase& row = GetParam();
    SleepThroughAPowerOff(row.leadSeconds);
    AtSecond(5, [] {
        ASSERT_TRUE(WarningOpen());
        Form2->BitBtn1.UserClick();
    });
    AtSecond(1.5 + row.secondsToAction - 0.5, [&] {
        EXPECT_FALSE(Form2->Visible()) << "OK closed the dialog";
        EXPECT_THAT(platform.power.requests, IsEmpty());
    });
    Advance(row.secondsToAction + 1);
    EXPECT_THAT(platform.power.requests, ElementsAre(os::PowerRequest::PowerOff));
}

TEST_P(EachLead, ZrusitCancelsThePowerOff)
{
    const LeadCase& row = GetParam();
    SleepThroughAPowerOff(row.leadSeconds);
    ExpectBox("Zrušení alarmu", "Opravdu chcete zrušit alarm?", vcl::MB_ICONQUESTION | vcl::MB_YESNO, vcl::IDYES);
    AtSecond(5, [] {
        ASSERT_TRUE(WarningOpen());
        Form2->BitBtn2.UserClick();
    });
    Advance(row.secondsToAction + 60);
    EXPECT_FALSE(Form2->Visible());
    EXPECT_THAT(platform.power.requests, IsEmpty()) << "a cancelled alarm never acts";
    EXPECT_EQ(Main().Tag(), 1) << "Cancelled, kept in the main window's Tag";
    EXPECT_FALSE(Terminated());
}

INSTANTIATE_TEST_SUITE_P(Leads, EachLead, ::testing::ValuesIn(leadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LatePowerAlarmTest, ALateNoticeFiresAtOnce)
{
    Start();
    ArmDirectly(DirectAlarm(atNotice, 3.2, 0).AsClock().Message("Vstávej"));
    Advance(1);
    Sleep(10);
    Advance(0.5);
    EXPECT_TRUE(Form3->Visible()) << "a late message harms nobody: it comes at the first tick";
    EXPECT_EQ(Form2->ShownAt, 0) << "without a warning";
    EXPECT_FALSE(Main().Record().Armed);
}

TEST_F(LatePowerAlarmTest, APowerAlarmFoundWithinAMinuteOfItsInstantActsAtOnce)
{
    Start();
    ArmDirectly(DirectAlarm(atRestart, 3.2, 0).AsClock());
    Main().Record().WarningPending = false;
    Advance(1);
    Sleep(0.9); // 54 s: wakes 51.8 s past the instant
    Advance(0.5);
    EXPECT_THAT(platform.power.requests, ElementsAre(os::PowerRequest::Restart));
    EXPECT_EQ(Form2->ShownAt, 0);
}

// The warning was already open when the machine went to sleep: it makes way for a fresh one that
// counts down from the full lead after the resume.
TEST_F(LatePowerAlarmTest, AWarningOpenBeforeTheSleepStartsAgainAfterTheResume)
{
    Start();
    ArmDirectly(DirectAlarm(atStandby, 90.2, 60).AsClock());
    AtSecond(31, [&] {
        ASSERT_TRUE(WarningOpen()) << "the warning opened at 30.5 s";
        Sleep(10);
    });
    AtSecond(31.6, [&] {
        EXPECT_TRUE(WarningOpen());
        EXPECT_EQ(Form2->Label2.Caption(), "0:01:00") << "the countdown starts again";
        EXPECT_THAT(platform.power.requests, IsEmpty());
    });
    Advance(31.5 + 61);
    EXPECT_THAT(platform.power.requests, ElementsAre(os::PowerRequest::Standby)) << "once, after the new countdown";
    EXPECT_FALSE(Form2->Visible());
    EXPECT_FALSE(Form2->InModalWait()) << "no wait is left open";
}

} // namespace
} // namespace tavenor::testing
