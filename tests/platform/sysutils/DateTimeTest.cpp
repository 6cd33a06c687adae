#include "platform/sysutils/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/sysutils/Conversions.h"
#include "platform/sysutils/Exceptions.h"

namespace sysutils {
namespace {

template <typename Row>
std::string RowName(const testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}

// --- Calendar rules --------------------------------------------------------------------------

TEST(IsLeapYearTest, FollowsTheGregorianRule)
{
    EXPECT_TRUE(IsLeapYear(2004)) << "divisible by 4";
    EXPECT_TRUE(IsLeapYear(2008));
    EXPECT_FALSE(IsLeapYear(2005)) << "not divisible by 4";
    EXPECT_FALSE(IsLeapYear(1900)) << "a century year is common";
    EXPECT_FALSE(IsLeapYear(2100)) << "a century year is common";
    EXPECT_TRUE(IsLeapYear(2000)) << "unless divisible by 400";
    EXPECT_TRUE(IsLeapYear(2400));
}

TEST(DaysInMonthTest, GivesTheMonthsLengthAndZeroForNoMonth)
{
    EXPECT_EQ(DaysInMonth(2005, 1), 31);
    EXPECT_EQ(DaysInMonth(2005, 2), 28);
    EXPECT_EQ(DaysInMonth(2008, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2005, 4), 30);
    EXPECT_EQ(DaysInMonth(2005, 11), 30);
    EXPECT_EQ(DaysInMonth(2005, 12), 31);
    EXPECT_EQ(DaysInMonth(2005, 0), 0);
    EXPECT_EQ(DaysInMonth(2005, 13), 0);
}

// --- EncodeDate / DecodeDate -----------------------------------------------------------------

struct DateRow {
    const char* name;
    int year, month, day;
    TDateTime value;
};

class EncodeDateTest : public testing::TestWithParam<DateRow> {};

TEST_P(EncodeDateTest, CountsDaysSince30December1899)
{
    const DateRow& row = GetParam();
    EXPECT_EQ(EncodeDate(row.year, row.month, row.day), row.value);
}

TEST_P(EncodeDateTest, DecodeDateGivesTheDateBack)
{
    const DateRow& row = GetParam();
    // Before day zero the time of day counts away from zero: -1.25 is 29.12.1899 at 6:00.
    for (const TDateTime timeOfDay : {0.0, 0.25, 0.999}) {
        const CalendarDate date = DecodeDate(row.value < 0 ? row.value - timeOfDay : row.value + timeOfDay);
        EXPECT_EQ(date.year, row.year) << timeOfDay;
        EXPECT_EQ(date.month, row.month) << timeOfDay;
        EXPECT_EQ(date.day, row.day) << timeOfDay;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EncodeDateTest,
    testing::Values(
        DateRow{"DayZero", 1899, 12, 30, 0.0},
        DateRow{"DayOne", 1899, 12, 31, 1.0},
        DateRow{"FirstOf1900", 1900, 1, 1, 2.0},
        DateRow{"MarchAfterTheCommonFebruaryOf1900", 1900, 3, 1, 61.0},
        DateRow{"LeapDay2008", 2008, 2, 29, 39507.0},
        DateRow{"FirstDayOfTheAlarmRange", 2004, 1, 1, 37987.0},
        DateRow{"LastDayOfTheAlarmRange", 2100, 12, 31, 73415.0},
        DateRow{"FirstDayOfTheCalendar", 1, 1, 1, -693593.0},
        DateRow{"LastDayOfTheCalendar", 9999, 12, 31, 2958465.0}),
    RowName<DateRow>);

TEST(DecodeDateTest, EveryDayOfFourCenturiesSurvivesEncodeAndDecode)
{
    for (int day = -1000; day < 146097; ++day) {
        const CalendarDate date = DecodeDate(day);
        ASSERT_EQ(EncodeDate(date.year, date.month, date.day), day) << day;
    }
}

TEST(DecodeDateTest, NegativeValueTruncatesTowardZero)
{
    // -0.5 is noon of 29.12.1899 on a floor reading, but the day is its integer part truncated.
    const CalendarDate halfDayBack = DecodeDate(-0.5);
    EXPECT_EQ(halfDayBack.day, 30);
    const CalendarDate dayAndAHalfBack = DecodeDate(-1.5);
    EXPECT_EQ(dayAndAHalfBack.year, 1899);
    EXPECT_EQ(dayAndAHalfBack.month, 12);
    EXPECT_EQ(dayAndAHalfBack.day, 29);
}

struct EncodeErrorRow {
    const char* name;
    int year, month, day;
};

class EncodeDateRejectsTest : public testing::TestWithParam<EncodeErrorRow> {};

TEST_P(EncodeDateRejectsTest, ThrowsForADateTheCalendarDoesNotHave)
{
    const EncodeErrorRow& row = GetParam();
    try {
        EncodeDate(row.year, row.month, row.day);
        FAIL() << "expected an EConvertError";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Invalid argument to date encode");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EncodeDateRejectsTest,
    testing::Values(
        EncodeErrorRow{"LeapDayOfACommonYear", 2005, 2, 29},
        EncodeErrorRow{"LeapDayOfACenturyYear", 1900, 2, 29},
        EncodeErrorRow{"ThirtyFirstOfApril", 2005, 4, 31},
        EncodeErrorRow{"ThirtySecondOfJanuary", 2005, 1, 32},
        EncodeErrorRow{"DayZero", 2005, 1, 0},
        EncodeErrorRow{"NegativeDay", 2005, 1, -1},
        EncodeErrorRow{"MonthZero", 2005, 0, 1},
        EncodeErrorRow{"Month13", 2005, 13, 1},
        EncodeErrorRow{"YearZero", 0, 1, 1},
        EncodeErrorRow{"Year10000", 10000, 1, 1}),
    RowName<EncodeErrorRow>);

// --- EncodeTime / DecodeTime -----------------------------------------------------------------

TEST(EncodeTimeTest, GivesTheFractionOfTheDay)
{
    EXPECT_EQ(EncodeTime(0, 0, 0, 0), 0.0);
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_DOUBLE_EQ(EncodeTime(0, 5, 0, 0), 5.0 / 1440);
    EXPECT_DOUBLE_EQ(EncodeTime(23, 59, 59, 999), 86399999.0 / 86400000);
}

TEST(EncodeTimeTest, ThrowsForAPartOutOfRange)
{
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(-1, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 60, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, -1), EConvertError);
}

TEST(DecodeTimeTest, EveryMillisecondPatternSurvivesEncodeAndDecode)
{
    for (int hour = 0; hour < 24; ++hour)
        for (int minute = 0; minute < 60; minute += 7)
            for (int millisecond : {0, 1, 499, 500, 999}) {
                const TimeOfDay time = DecodeTime(39507.0 + EncodeTime(hour, minute, 59, millisecond));
                ASSERT_EQ(time.hour, hour);
                ASSERT_EQ(time.minute, minute);
                ASSERT_EQ(time.second, 59);
                ASSERT_EQ(time.millisecond, millisecond) << hour << ":" << minute;
            }
}

TEST(DecodeTimeTest, NegativeValueGivesTheTimeOfItsAbsoluteValue)
{
    const TimeOfDay time = DecodeTime(-1.25);
    EXPECT_EQ(time.hour, 6);
    EXPECT_EQ(time.minute, 0);
    EXPECT_EQ(time.second, 0);
    EXPECT_EQ(time.millisecond, 0);
}

TEST(DecodeTimeTest, RoundsToWholeMillisecondsBeforeSplitting)
{
    const TimeOfDay nearMidnight = DecodeTime(0.99999999999);
    EXPECT_EQ(nearMidnight.hour, 0) << "rounds up to midnight of the next day";
    EXPECT_EQ(nearMidnight.millisecond, 0);
    EXPECT_EQ(DecodeDate(0.99999999999).day, 31) << "and the date moves with it";

    const TimeOfDay almostOneSecond = DecodeTime(0.9996 / 86400);
    EXPECT_EQ(almostOneSecond.second, 1);
    EXPECT_EQ(almostOneSecond.millisecond, 0);
}

// --- DayOfWeek -------------------------------------------------------------------------------

struct WeekdayRow {
    const char* name;
    TDateTime value;
    int expected;
};

class DayOfWeekTest : public testing::TestWithParam<WeekdayRow> {};

TEST_P(DayOfWeekTest, NumbersSundayOneToSaturdaySeven)
{
    EXPECT_EQ(DayOfWeek(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DayOfWeekTest,
    testing::Values(
        WeekdayRow{"DayZeroWasASaturday", 0.0, 7},
        WeekdayRow{"DayOneWasASunday", 1.0, 1},
        WeekdayRow{"FirstOf1900WasAMonday", 2.0, 2},
        WeekdayRow{"TimeOfDayDoesNotMatter", 2.99, 2},
        WeekdayRow{"LeapDay2008WasAFriday", 39507.5, 6},
        WeekdayRow{"Millennium2000BeganOnASaturday", 36526.0, 7},
        WeekdayRow{"ChristmasEve2024WasATuesday", 45650.0, 3},
        WeekdayRow{"RecentSaturday", 46095.0, 7},
        WeekdayRow{"NegativeHalfDayStaysOnDayZero", -0.5, 7},
        WeekdayRow{"DayBeforeDayZeroWasAFriday", -1.5, 6},
        WeekdayRow{"FirstDayOfTheCalendarWasAMonday", -693593.0, 2},
        WeekdayRow{"LastDayOfTheCalendarIsAFriday", 2958465.0, 6}),
    RowName<WeekdayRow>);

TEST(DayOfWeekTest, CyclesThroughAllSevenDays)
{
    for (int day = -700; day < 700; ++day)
        ASSERT_EQ(DayOfWeek(day + 1), DayOfWeek(day) % 7 + 1) << day;
}

// --- Values outside the calendar -------------------------------------------------------------

struct OutsideRow {
    const char* name;
    TDateTime value;
};

class OutsideCalendarTest : public testing::TestWithParam<OutsideRow> {};

TEST_P(OutsideCalendarTest, DecodersThrowEConvertErrorInsteadOfInventingADate)
{
    // A stored instant read back from disk may hold any double; it must not become garbage text.
    const TDateTime value = GetParam().value;
    EXPECT_THROW(DecodeDate(value), EConvertError);
    EXPECT_THROW(DecodeTime(value), EConvertError);
    EXPECT_THROW(DayOfWeek(value), EConvertError);
    EXPECT_THROW(TimeToStr(value), EConvertError);
    EXPECT_THROW(DateToStr(value), EConvertError);
    EXPECT_THROW(DateTimeToStr(value), EConvertError);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OutsideCalendarTest,
    testing::Values(
        OutsideRow{"NotANumber", std::numeric_limits<double>::quiet_NaN()},
        OutsideRow{"PlusInfinity", std::numeric_limits<double>::infinity()},
        OutsideRow{"MinusInfinity", -std::numeric_limits<double>::infinity()},
        OutsideRow{"Huge", 1e300},
        OutsideRow{"DayAfterTheLastDay", 2958466.0},
        OutsideRow{"DayBeforeTheFirstDay", -693594.0}),
    RowName<OutsideRow>);

TEST(OutsideCalendarTest, TheLastMillisecondOfTheCalendarIsInside)
{
    EXPECT_EQ(DateTimeToStr(2958465.0 + 86399.0 / 86400), "31.12.9999 23:59:59");
    EXPECT_EQ(DateTimeToStr(-693593.75), "1.1.0001 18:00:00");
}

} // namespace
} // namespace sysutils
