// When the program wakes: the virtual loop's log of ticks shows that nothing runs while nothing
// can change, that a shown window ticks once a second on the clock's second, and that an armed
// alarm's hint, warning and firing each get a tick at their own instants.

#include <gmock/gmock.h>

#include <cstdint>
#include <vector>

#include "AlarmEntry.h"
#include "program/DirectArming.h"
#include "support/ProgramFixture.h"

namespace tavenor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class QuietIdleTest : public ProgramFixture {
protected:
    // The wall clock at virtual 0 ms.
    static constexpr sysutils::TDateTime Start0 = 46378.0 + 10.0 / 24;

    std::vector<std::int64_t> MainTicks() const { return platform.loop.WakesOf(Form1->Timer1); }
    std::vector<std::int64_t> CountdownTicks() const { return platform.loop.WakesOf(Form2->Timer1); }
    // The tray's first item hides the shown window and shows the hidden one.
    void ToggleWindow() { Main().Obnovit1.UserClick(); }
};

TEST_F(QuietIdleTest, HiddenWithNothingArmedNothingWakesAndShowingTicksAtOnce)
{
    Start();
    Advance(2s);
    ToggleWindow();
    ASSERT_FALSE(Main().Visible());
    platform.loop.RecordWakes(true);
    Advance(1h);
    EXPECT_THAT(platform.loop.Wakes(), IsEmpty()) << "an hour in the tray without an alarm: no wake-up at all";

    ToggleWindow();
    Advance(0ms);
    EXPECT_THAT(MainTicks(), ElementsAre(3602000)) << "one tick as the window shows";
    EXPECT_EQ(Main().Label1.Caption(), "11:00:02") << "the clock shows the present at once";
}

TEST_F(QuietIdleTest, ShownTheWindowTicksOnceASecondOnTheClocksSecond)
{
    SetClock(Start0 + 300 * sysutils::OneMillisecond); // 10:00:00.300
    Start();
    platform.loop.RecordWakes(true);
    platform.loop.At(2699ms, [this] { EXPECT_EQ(Main().Label1.Caption(), "10:00:02"); });
    platform.loop.At(2700ms, [this] { EXPECT_EQ(Main().Label1.Caption(), "10:00:03") << "at the second, not later"; });
    Advance(3s);
    EXPECT_THAT(MainTicks(), ElementsAre(0, 700, 1700, 2700)) << "the show, then each second of the clock";
}

TEST_F(QuietIdleTest, ArmedAndHiddenTicksWithTheHintAndAtTheWarningAndTheAlarm)
{
    Start();
    Advance(200ms);
    platform.loop.RecordWakes(true);
    AlarmEntry entry;
    entry.seconds = "5";
    entry.lead = "2";
    entry.leadUnit = 0; // seconds
    FillAndActivate(Main(), entry); // the alarm at 5.2 s, its warning at 3.2 s; the window hides
    ASSERT_FALSE(Main().Visible());
    std::string hintAt2300;
    platform.loop.At(2100ms, [&] { hintAt2300 = Main().ikona.Hint(); });
    Advance(10s);

    EXPECT_EQ(hintAt2300, "0:00:02") << "the hint has dropped to 2 s just after 3 s were left";
    EXPECT_TRUE(Form3->Visible()) << "the alarm fired";
    const std::vector<std::int64_t> expected = {
        200,              // arming: the hint shows the countdown at once
        201, 1201, 2201,  // just after each whole second before the alarm, where the hint drops one
        3200,             // the warning's instant: the dialog opens
        3201, 4201,       // the hint goes on inside the dialog's wait
        5200,             // the alarm's instant: it fires, hides the dialog, shows the product text
    };
    EXPECT_THAT(MainTicks(), ElementsAreArray(expected)) << "nothing after the firing: hidden, nothing armed";
    EXPECT_THAT(CountdownTicks(), ElementsAre(3700, 4700)) << "the countdown half a second after each second, while shown";
}

TEST_F(QuietIdleTest, ASetClockOrAWakeFromSleepTicksAtOnce)
{
    Start();
    ArmDirectly(DirectAlarm(atNotice, 1h, 0s).AsClock().Message("Budík"));
    Advance(1500ms);
    ToggleWindow();
    platform.loop.RecordWakes(true);
    platform.loop.JumpClock(61min); // the clock is set past the alarm clock's instant
    Advance(0ms);
    EXPECT_THAT(MainTicks(), ElementsAre(1500)) << "the tick comes as the change is told, not at the hint's next second";
    EXPECT_TRUE(Form3->Visible());
    EXPECT_EQ(Form3->Memo1.Text(), "Budík");
}

} // namespace
} // namespace tavenor::testing
