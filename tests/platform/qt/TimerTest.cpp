#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include <algorithm>
#include <chrono>
#include <optional>

#include "QtTestSupport.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/Timer.h"

namespace qtbackend::testing {
namespace {

using TimerTest = QtFixture;

// Answers the box once `ticks` has gone up by `wanted` in it, or after ten seconds. A loaded
// machine may hold a timer back for a while, so a fixed time in the box says nothing about how
// many ticks came; a box in which they never come still ends, and the test says so.
void AnswerAfterTicks(QMessageBox& box, const int& ticks, int wanted)
{
    const int before = ticks;
    const auto began = std::chrono::steady_clock::now();
    auto* poll = new QTimer(&box);
    QObject::connect(poll, &QTimer::timeout, &box, [&box, &ticks, poll, before, wanted, began] {
        if (ticks - before < wanted && std::chrono::steady_clock::now() - began < std::chrono::seconds(10))
            return;
        poll->stop();
        box.buttons().constFirst()->click();
    });
    poll->start(5);
}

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
                // The box stays open over several intervals before it is answered.
                QObject::connect(box.buttons().constFirst(), &QAbstractButton::clicked, &box,
                                 [&] { ticksWhenBoxAnswered = ticks; });
                AnswerAfterTicks(box, ticks, 4);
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
    using Clock = std::chrono::steady_clock;
    vcl::TTimer timer(nullptr);
    int ticks = 0;
    Clock::time_point restarted = Clock::now();
    Clock::duration shortest = Clock::duration::max();
    timer.SetInterval(60);
    timer.SetOnTimer([&](vcl::TComponent*) {
        ++ticks;
        shortest = std::min(shortest, Clock::now() - restarted);
    });
    timer.Loaded();
    // Restarted every 30 ms, the 60 ms tick does not come while the restarts go on. A loaded
    // machine may leave more than an interval between two of them, and then a tick is due: so
    // what is looked at is that no tick ever comes sooner than an interval after the last restart.
    for (int i = 0; i < 5; ++i) {
        Settle(30);
        restarted = Clock::now();
        timer.SetInterval(60);
    }
    ASSERT_TRUE(RunUntil([&] { return ticks > 0; }));
    EXPECT_GE(shortest, std::chrono::milliseconds(60)) << "a tick came sooner than an interval after a restart";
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
            WhenOpen<QMessageBox>([&](QMessageBox& box) { AnswerAfterTicks(box, ticksInsideTheBox, 4); });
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
