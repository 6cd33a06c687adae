// When the wake timer is to go off: the UTC instant at which the program's clock first reads the
// alarm's time, in a time zone with summer time (an hour east of UTC in winter, two in summer),
// across both changeover days.

#include <gtest/gtest.h>

#include "platform/win32/WakeInstant.h"

namespace os {
namespace {

constexpr FileTimeTicks Second = 10'000'000LL;
constexpr FileTimeTicks Hour = 3600 * Second;

// FILETIME ticks of a date and time, by the proleptic Gregorian calendar (days since 1.1.1601).
FileTimeTicks Ticks(int year, int month, int day, int hour, int minute, int second = 0)
{
    // Days from civil (Howard Hinnant's algorithm), then moved from 1.1.1970 to 1.1.1601.
    year -= month <= 2;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const long long days = era * 146097LL + dayOfEra - 719468 + 134774;
    return ((days * 24 + hour) * 60 + minute) * 60 * Second + second * Second;
}

// Summer time from 29.3.2026 1:00 UTC to 25.10.2026 1:00 UTC.
FileTimeTicks CentralEuropeanLocal(FileTimeTicks utc)
{
    const bool summer = utc >= Ticks(2026, 3, 29, 1, 0) && utc < Ticks(2026, 10, 25, 1, 0);
    return utc + (summer ? 2 : 1) * Hour;
}

struct Case {
    const char* name;
    FileTimeTicks local;
    FileTimeTicks utc;
};

class WakeInstantTest : public ::testing::TestWithParam<Case> {};

TEST_P(WakeInstantTest, IsWhenTheProgramsClockFirstReadsTheAlarmsTime)
{
    const Case& row = GetParam();
    EXPECT_EQ(FirstUtcReaching(row.local, &CentralEuropeanLocal), row.utc) << row.name;
}

INSTANTIATE_TEST_SUITE_P(
    Changeovers, WakeInstantTest,
    ::testing::Values(
        Case{"a winter evening is an hour before in UTC", Ticks(2026, 12, 25, 22, 0), Ticks(2026, 12, 25, 21, 0)},
        Case{"a summer noon is two hours before", Ticks(2026, 7, 1, 12, 0), Ticks(2026, 7, 1, 10, 0)},
        Case{"the last second before the spring change", Ticks(2026, 3, 29, 1, 59, 59), Ticks(2026, 3, 29, 0, 59, 59)},
        Case{"a time in the skipped spring hour is due at the change, as the clock jumps past it",
             Ticks(2026, 3, 29, 2, 30), Ticks(2026, 3, 29, 1, 0)},
        Case{"the first time after the skipped hour", Ticks(2026, 3, 29, 3, 0), Ticks(2026, 3, 29, 1, 0)},
        Case{"the hour after the spring change", Ticks(2026, 3, 29, 4, 0), Ticks(2026, 3, 29, 2, 0)},
        Case{"just before the repeated autumn hour", Ticks(2026, 10, 25, 1, 59), Ticks(2026, 10, 24, 23, 59)},
        Case{"a time in the repeated autumn hour is due at its first pass, in summer time",
             Ticks(2026, 10, 25, 2, 30), Ticks(2026, 10, 25, 0, 30)},
        Case{"the end of the repeated hour comes once, in winter time", Ticks(2026, 10, 25, 3, 0),
             Ticks(2026, 10, 25, 2, 0)},
        Case{"a winter time next year by next year's clock", Ticks(2027, 1, 10, 6, 0), Ticks(2027, 1, 10, 5, 0)}),
    [](const ::testing::TestParamInfo<Case>& row) { return "Row" + std::to_string(row.index); });

TEST(WakeInstantFailureTest, AClockThatCannotBeReadGivesNoInstant)
{
    EXPECT_EQ(FirstUtcReaching(Ticks(2026, 12, 25, 22, 0), [](FileTimeTicks) -> FileTimeTicks { return 0; }), 0);
}

} // namespace
} // namespace os
