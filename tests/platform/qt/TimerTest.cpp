#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include <chrono>
#include <optional>

#include "QtTestSupport.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/Timer.h"

namespace qtbackend::testing {
namespace {

using TimerTest = QtFixture;

// The warning dialog opens from inside the main tick and waits there; the tick must go on
// meanwhile, into the very handler that is waiting, and the wait must end with the answer.
TEST_F(TimerTest, ATickWaitingInABoxKeepsReceivingTicksOfItsOwnTimer)
{
    vcl::TTimer timer(nullptr);
    int ticks = 0;
    int depth = 0;
    int deepest = 0;
    int ticksWhenBoxAnswered = -1;
    int ticksWhenBoxReturned = -1;
    int answer = 0;
    timer.SetInterval(20);
    timer.SetOnTimer([&](vcl::TComponent*) {
        ++ticks;
        ++depth;
        deepest = std::max(deepest, depth);
        if (ticks == 1) {
            WhenOpen<QMessageBox>([&](QMessageBox& box) {
                // Let the box stay open over several intervals before answering it.
                QTimer::singleShot(250, &box, [&] {
                    ticksWhenBoxAnswered = ticks;
                    box.buttons().constFirst()->click();
                });
            });
            answer = vcl::MessageBoxA(nullptr, "Alarm", "Upozornění", vcl::MB_OK | vcl::MB_ICONINFORMATION);
            ticksWhenBoxReturned = ticks;
        }
        --depth;
    });
    timer.Loaded();

    ASSERT_TRUE(RunUntil([&] { return ticksWhenBoxReturned >= 0 && ticks >= ticksWhenBoxReturned + 3; }))
        << "the box was answered and ticks went on after it; ticks seen: " << ticks;
    EXPECT_EQ(answer, vcl::IDOK);
    EXPECT_GE(ticksWhenBoxAnswered, 4) << "ticks kept coming while the first tick waited in the box";
    EXPECT_EQ(deepest, 2) << "the nested ticks ran inside the waiting handler";
    EXPECT_EQ(depth, 0);
    timer.SetEnabled(false);
}

TEST_F(TimerTest, AStoppedTimerDeliversNoTickThatWasAlreadyDue)
{
    vcl::TTimer timer(nullptr);
    int ticks = 0;
    timer.SetInterval(10);
    timer.SetOnTimer([&](vcl::TComponent*) {
        ++ticks;
        // Stopping from inside the handler: whatever was posted meanwhile must not arrive.
        timer.SetEnabled(false);
    });
    timer.Loaded();
    ASSERT_TRUE(RunUntil([&] { return ticks > 0; }));
    Settle(80);
    EXPECT_EQ(ticks, 1);
}

TEST_F(TimerTest, RestartingPutsTheNextTickOneIntervalLater)
{
    vcl::TTimer timer(nullptr);
    int ticks = 0;
    timer.SetInterval(60);
    timer.SetOnTimer([&](vcl::TComponent*) { ++ticks; });
    timer.Loaded();
    // Restarting every 30 ms keeps the 60 ms tick from ever coming.
    for (int i = 0; i < 5; ++i) {
        Settle(30);
        timer.SetInterval(60);
    }
    EXPECT_EQ(ticks, 0);
    ASSERT_TRUE(RunUntil([&] { return ticks > 0; }));
    timer.SetEnabled(false);
}

// A scheduled timer: no tick while its schedule wants none, one as soon as the loop runs after
// TickSoon, and the delays its schedule gives, also into a handler waiting in a box.
TEST_F(TimerTest, AScheduledTimerTicksOnlyWhenItsScheduleSaysAndInsideAWait)
{
    vcl::TTimer timer(nullptr);
    std::optional<std::chrono::milliseconds> wanted;
    int ticks = 0;
    int ticksInsideTheBox = 0;
    bool inBox = false;
    timer.SetInterval(500);
    timer.SetSchedule([&] { return wanted; });
    timer.SetOnTimer([&](vcl::TComponent*) {
        ++ticks;
        if (inBox)
            ++ticksInsideTheBox;
        if (ticks == 1) {
            wanted = std::chrono::milliseconds(20);
            timer.Reschedule();
            WhenOpen<QMessageBox>([&](QMessageBox& box) {
                QTimer::singleShot(200, &box, [&] { box.buttons().constFirst()->click(); });
            });
            inBox = true;
            vcl::MessageBoxA(nullptr, "Alarm", "Upozornění", vcl::MB_OK | vcl::MB_ICONINFORMATION);
            inBox = false;
            wanted.reset();
            timer.Reschedule();
        }
    });
    timer.Loaded();
    Settle(100);
    EXPECT_EQ(ticks, 0) << "nothing is wanted: no tick, not even after its interval";

    timer.TickSoon();
    ASSERT_TRUE(RunUntil([&] { return ticks > 0 && !inBox; }));
    EXPECT_GE(ticksInsideTheBox, 4) << "the schedule's 20 ms ticks came while the first tick waited";
    const int afterTheBox = ticks;
    Settle(100);
    EXPECT_EQ(ticks, afterTheBox) << "rescheduled with nothing wanted: the ticks stop";
    timer.SetEnabled(false);
}

} // namespace
} // namespace qtbackend::testing
