#include "platform/sysutils/Clock.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace sysutils {
namespace {

class FixedClock : public Clock {
public:
    TDateTime localNow = 39507.5;
    std::int64_t monotonicMs = 0;
    TDateTime LocalNow() override { return localNow; }
    std::int64_t MonotonicMs() override { return monotonicMs; }
    std::int64_t ElapsedMs() override { return monotonicMs; }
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
