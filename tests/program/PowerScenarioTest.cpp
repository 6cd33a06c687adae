// The power actions within the running program, on the fake power manager: their place after the
// other firing steps and the warning dialog, and standby's sleep and resume. The requests
// themselves, made for real, are tested against a mock logind in program_power_test.

#include <gmock/gmock.h>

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
    ArmDirectly(DirectAlarm(atPowerOff, 3.2, 0).AlarmSound(missing));
    headless::ExpectedBox box;
    box.caption = "Nelze přehrát soubor";
    box.text = "Nelze přehrát soubor " + missing + "!";
    box.flags = vcl::MB_ICONWARNING;
    box.holdMs = 2000;
    box.whileOpen = [this] {
        EXPECT_THAT(platform.power.requests, IsEmpty()) << "nothing is asked while the box is open";
        EXPECT_FALSE(Terminated());
        EXPECT_FALSE(Form1->Record().Armed) << "the alarm is already disarmed";
    };
    platform.user.ExpectBox(std::move(box));
    Advance(3.5);
    EXPECT_THAT(platform.power.requests, ElementsAre(os::PowerRequest::PowerOff)) << "after the box";
    EXPECT_TRUE(Terminated());
}

TEST_F(PowerScenarioTest, AnAlarmFiringWhileItsWarningIsOpenHidesItAndRunsItsAction)
{
    Start();
    ArmDirectly(DirectAlarm(atRestart, 20.2, 10));
    bool open = false;
    platform.loop.At(11000, [&] { open = Form2->Visible() && Form2->InModalWait(); });
    Advance(21);
    EXPECT_TRUE(open);
    EXPECT_FALSE(Form2->Visible()) << "the dialog disappears";
    EXPECT_FALSE(Form2->InModalWait());
    EXPECT_THAT(platform.power.requests, ElementsAre(os::PowerRequest::Restart)) << "the firing goes on";
    EXPECT_TRUE(Terminated());
}

TEST_F(PowerScenarioTest, AfterStandbyAnAlarmStillAheadCountsOnAndOneThatPassedFiresAtTheFirstTick)
{
    Start();
    ArmDirectly(DirectAlarm(atNotice, 3 * 3600.2, 0));
    Main().Aktivovatspornreim1.UserClick();
    EXPECT_THAT(platform.power.requests, ElementsAre(os::PowerRequest::Standby));
    EXPECT_TRUE(Main().Record().Armed) << "standby leaves the record as it was";
    platform.loop.JumpClock(sysutils::OneHour); // asleep for an hour
    Advance(0.5);
    EXPECT_EQ(Main().ikona.Hint(), "2:00:00");
    EXPECT_FALSE(Form3->Visible());

    Main().Aktivovatspornreim1.UserClick();
    platform.loop.JumpClock(3 * sysutils::OneHour); // asleep past the alarm
    Advance(0.5);
    EXPECT_TRUE(Form3->Visible()) << "the first tick after the resume fires it";
    EXPECT_EQ(Main().ikona.Hint(), ProductText);
    EXPECT_FALSE(Terminated());
}

TEST_F(PowerScenarioTest, AKindOutsideTheListFiresWithoutAnyAction)
{
    Start();
    ArmDirectly(DirectAlarm(7, 3.2, 0));
    Advance(3.5);
    EXPECT_FALSE(Main().Record().Armed);
    EXPECT_THAT(platform.power.requests, IsEmpty());
    EXPECT_FALSE(Form3->Visible());
    EXPECT_FALSE(Terminated());
}

} // namespace
} // namespace tavenor::testing
