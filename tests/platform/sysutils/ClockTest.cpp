#include "platform/sysutils/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace sysutils {
namespace {

class FixedClock : public Clock {
public:
    TDateTime localNow = 39507.5;
    std::chrono::milliseconds monotonic{0};
    std::chrono::milliseconds slept{0};
    TDateTime LocalNow() override { return localNow; }
    MonotonicInstant MonotonicNow() override { return MonotonicInstant(monotonic); }
    ElapsedInstant ElapsedNow() override { return ElapsedInstant(monotonic + slept); }
};

// Each test starts and ends with no clock installed, whatever it installs in between.
class ClockTest : public testing::Test {
protected:
    void SetUp() override { InstallClock(nullptr); }
    void TearDown() override { InstallClock(nullptr); }
};

TEST_F(ClockTest, ReadingTheTimeWithoutAClockIsAProgrammingError)
{
    try {
        CurrentClock();
        FAIL() << "expected std::logic_error";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("InstallClock"), std::string::npos)
            << "the text names the missing step: " << e.what();
    }
    EXPECT_THROW(Now(), std::logic_error);
}

TEST_F(ClockTest, NowReadsTheInstalledClockAtEachCall)
{
    FixedClock clock;
    InstallClock(&clock);
    EXPECT_EQ(&CurrentClock(), &clock);
    EXPECT_EQ(Now(), 39507.5);
    clock.localNow = 39508.25;
    EXPECT_EQ(Now(), 39508.25);
}

// An instant of the monotonic clock and one of the elapsed-time clock are of different types:
// mixing them does not build. Durations between instants of one clock are std::chrono's.
template <typename A, typename B>
concept Subtractable = requires(A a, B b) { a - b; };
template <typename A, typename B>
concept Comparable = requires(A a, B b) { a < b; };
static_assert(!Subtractable<MonotonicInstant, ElapsedInstant>);
static_assert(!Comparable<MonotonicInstant, ElapsedInstant>);
static_assert(!std::is_convertible_v<MonotonicInstant, ElapsedInstant>);
static_assert(std::is_same_v<decltype(MonotonicInstant{} - MonotonicInstant{}), std::chrono::milliseconds>);

TEST_F(ClockTest, TheCountingClocksReadTheInstalledClockEachOnItsOwn)
{
    FixedClock clock;
    InstallClock(&clock);
    clock.monotonic = std::chrono::milliseconds(1500);
    clock.slept = std::chrono::minutes(10);
    EXPECT_EQ(MonotonicClock::now().time_since_epoch(), std::chrono::milliseconds(1500));
    EXPECT_EQ(ElapsedClock::now().time_since_epoch(), std::chrono::milliseconds(1500) + std::chrono::minutes(10))
        << "the elapsed-time clock counts the sleep too";
    const MonotonicInstant before = MonotonicClock::now();
    clock.monotonic += std::chrono::seconds(2);
    EXPECT_EQ(MonotonicClock::now() - before, std::chrono::seconds(2));
}

TEST_F(ClockTest, InstallingAnotherClockReplacesTheFirst)
{
    FixedClock first;
    FixedClock second;
    second.localNow = 1.0;
    InstallClock(&first);
    InstallClock(&second);
    EXPECT_EQ(Now(), 1.0);
    InstallClock(nullptr);
    EXPECT_THROW(CurrentClock(), std::logic_error);
}

} // namespace
} // namespace sysutils
