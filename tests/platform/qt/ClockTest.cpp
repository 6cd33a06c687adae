/*
 * Checks the conversion of Qt local times to day counts from 30 December 1899 against fixed
 * values, then compares the installed clocks with Qt's current time and a short wait.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>

#include "QtTestSupport.h"
#include "platform/sysutils/Clock.h"

namespace qtbackend::testing {
namespace {

TEST(QtClockTest, LocalDateAndTimeBecomeDaysSinceTheEpoch)
{
    struct Case {
        const char* name;
        QDateTime local;
        // Before the epoch the time of day adds to the magnitude: 29 December at 6:00 is day -1
        // with 0.25 of a day, hence -1.25, not -0.75.
        sysutils::TDateTime expected;
    } cases[] = {
        {"the epoch", QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {"a winter morning", QDateTime(QDate(2026, 12, 22), QTime(10, 0)), 46378.0 + 10.0 / 24},
        {"noon in summer time", QDateTime(QDate(2026, 7, 1), QTime(12, 0)), 46204.5},
        {"a day before the epoch, 6 a.m.", QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ToDateTime(c.local), c.expected, 1e-9) << c.name;
}

TEST(QtClockTest, TheInstalledClockReadsTheRealLocalTime)
{
    const sysutils::TDateTime expected = ToDateTime(QDateTime::currentDateTime());
    // Two seconds, as a fraction of a day.
    EXPECT_NEAR(sysutils::Now(), expected, 2.0 / 86400) << "Now() is the local wall clock";
    const sysutils::MonotonicInstant first = sysutils::MonotonicClock::now();
    Settle(20);
    EXPECT_GE(sysutils::MonotonicClock::now() - first, std::chrono::milliseconds(15));
}

} // namespace
} // namespace qtbackend::testing
