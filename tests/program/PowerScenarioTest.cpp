// The power actions within the running program, on the fake power manager: their place after the
// other firing steps and the warning dialog, and standby's sleep and resume. The requests
// themselves, made for real, are tested against a mock logind in program_power_test.

#include <gmock/gmock.h>

#include <chrono>

#include "app/TrayHint.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MessageBox.h"
#include "program/DirectArming.h"
#include "support/ProgramFixture.h"

namespace tavenor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PowerScenarioTest : public ProgramFixture {
protected:
    bool Terminated() const { return vcl::Application->Terminated(); }
};

TEST_F(PowerScenarioTest, AnActionWaitsUntilTheSoundFailureBoxIsClosed)
{
    Start();
    const std::string missing = root + "/gone.wav";
    ArmDirectly(DirectAlarm(atPowerOff, 3200ms, 0s).AlarmSound(missing));
    headless::ExpectedBox box;
    box.caption = "Nelze přehrát soubor";
    box.text = "Nelze přehrát soubor " + missing + "!";
    box.flags = vcl::MB_ICONWARNING;
    box.hold = 2s;
    box.whileOpen = [this] {
        EXPECT_THAT(platform.power.requests, IsEmpty()) << "nothing is asked while the box is open";
        EXPECT_FALSE(Terminated());
        EXPECT_FALSE(Form1->Record().Armed) << "the alarm is already disarmed";
    };
    platform.user.ExpectBox(std::move(box));
    Advance(3500ms);
    EXPECT_THAT(platform.power.requests, ElementsAre(os::PowerRequest::PowerOff)) << "after the box";
    EXPECT_TRUE(Terminated());
}

TEST_F(PowerScenarioTest, AnAlarmFiringWhileItsWarningIsOpenHidesItAndRunsItsAction)
{
    Start();
    ArmDirectly(DirectAlarm(atRestart, 20200ms, 10s));
    bool open = false;
    platform.loop.At(11s, [&] { open = Form2->Visible() && Form2->InModalWait(); });
    Advance(21s);
    EXPECT_TRUE(open);
    EXPECT_FALSE(Form2->Visible()) << "the dialog disappears";
    EXPECT_FALSE(Form2->InModalWait());
    EXPECT_THAT(platform.power.requests, ElementsAre(os::PowerRequest::Restart)) << "the firing goes on";
    EXPECT_TRUE(Terminated());
}

TEST_F(PowerScenarioTest, AfterStandbyAnAlarmStillAheadCountsOnAndOneThatPassedFiresAtTheFirstTick)
{
    Start();
    ArmDirectly(DirectAlarm(atNotice, 3h + 600ms, 0s));
    Main().Aktivovatspornreim1.UserClick();
    EXPECT_THAT(platform.power.requests, ElementsAre(os::PowerRequest::Standby));
    EXPECT_TRUE(Main().Record().Armed) << "standby leaves the record as it was";
    platform.loop.Suspend(1h); // asleep for an hour
    Advance(500ms);
    EXPECT_EQ(Main().ikona.Hint(), "2:00:00");
    EXPECT_FALSE(Form3->Visible());

    Main().Aktivovatspornreim1.UserClick();
    platform.loop.Suspend(3h); // asleep past the alarm
    Advance(500ms);
    EXPECT_TRUE(Form3->Visible()) << "the first tick after the resume fires it";
    EXPECT_EQ(Main().ikona.Hint(), ProductText);
    EXPECT_FALSE(Terminated());
}

// The request waits in the loop: the program ticks on while the power manager thinks, and a power
// alarm that falls due meanwhile does not send a second request after the first.
TEST_F(PowerScenarioTest, WhileASlowRequestIsOutTheClockGoesOnAndNoSecondRequestIsMade)
{
    Start();
    platform.power.answerAfter = 8s;
    ArmDirectly(DirectAlarm(atPowerOff, 3200ms, 0s));
    std::vector<std::string> clockWhileOut;
    for (int second = 1; second <= 6; ++second)
        platform.loop.At(std::chrono::seconds(second), [&] { clockWhileOut.push_back(Form1->Label1.Caption()); });
    headless::ExpectedBox box;
    box.caption = "Akce se nezdařila";
    box.text = "Počítač se nepodařilo vypnout.\n\nDůvod: jiné vypnutí nebo uspání počítače už probíhá.\n\n"
               "Program se nyní ukončí.";
    box.flags = vcl::MB_ICONWARNING;
    platform.user.ExpectBox(std::move(box));
    Main().Aktivovatspornreim1.UserClick(); // standby, answered after 8 s
    EXPECT_THAT(platform.power.requests, ElementsAre(os::PowerRequest::Standby))
        << "the alarm that fired during the standby request asked for nothing more";
    ASSERT_EQ(clockWhileOut.size(), 6u);
    for (std::size_t i = 1; i < clockWhileOut.size(); ++i)
        EXPECT_NE(clockWhileOut[i], clockWhileOut[i - 1]) << "the clock went on while the request was out";
    EXPECT_FALSE(Main().Record().Armed) << "the alarm fired";
}

TEST_F(PowerScenarioTest, AKindOutsideTheListFiresWithoutAnyAction)
{
    Start();
    ArmDirectly(DirectAlarm(7, 3200ms, 0s));
    Advance(3500ms);
    EXPECT_FALSE(Main().Record().Armed);
    EXPECT_THAT(platform.power.requests, IsEmpty());
    EXPECT_FALSE(Form3->Visible());
    EXPECT_FALSE(Terminated());
}

} // namespace
} // namespace tavenor::testing
