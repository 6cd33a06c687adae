// The wall clock's jumps as the tick sees them: the wall clock against the elapsed-time clock.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "app/WallClockWatch.h"

namespace tavenor::testing {
namespace {

using sysutils::OneSecond;

// The elapsed-time clock at `ms` milliseconds.
sysutils::ElapsedInstant Elapsed(std::int64_t ms)
{
    return sysutils::ElapsedInstant(std::chrono::milliseconds(ms));
}

TEST(WallClockWatch, AJumpIsWhatTheWallClockMovedBeyondTheElapsedTime)
{
    const struct {
        const char* name;
        double wallMovedSeconds;
        std::int64_t elapsedMs;
        double jumpSeconds;
    } rows[] = {
        {"in step", 0.5, 500, 0},
        {"under a second of jitter is no jump", 1.4, 500, 0},
        {"an hour forward", 3600.5, 500, 3600},
        {"an hour back", -3599.5, 500, -3600},
        {"just over a second back", -0.6, 500, -1.1},
        {"a suspend moves both clocks alike", 600.5, 600500, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WallClockWatch watch;
        const sysutils::TDateTime start = 46378.5;
        EXPECT_EQ(watch.Read(start, Elapsed(10000)), 0) << "the first reading has nothing to compare with";
        EXPECT_NEAR(watch.Read(start + row.wallMovedSeconds * OneSecond, Elapsed(10000 + row.elapsedMs)),
                    row.jumpSeconds * OneSecond, 1e-3 * OneSecond);
    }
}

TEST(WallClockWatch, EachReadingIsComparedWithTheOneJustBefore)
{
    WallClockWatch watch;
    watch.Read(46378.5, Elapsed(0));
    EXPECT_NEAR(watch.Read(46378.5 + 3600.5 * OneSecond, Elapsed(500)), 3600 * OneSecond, 1e-6);
    EXPECT_EQ(watch.Read(46378.5 + 3601 * OneSecond, Elapsed(1000)), 0) << "a jump is reported once";
    // A clock slewed by 0.8 s a reading never adds up to a jump.
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(watch.Read(46378.5 + (3601 + i * 1.3) * OneSecond, Elapsed(1000 + i * 500)), 0);
}

} // namespace
} // namespace tavenor::testing
