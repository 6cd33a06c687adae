#include "platform/sysutils/Conversions.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/sysutils/DateTime.h"
#include "platform/sysutils/Exceptions.h"

namespace sysutils {
namespace {

// Gives the text of the EConvertError that f throws, or fails the test when it throws none.
template <typename F>
std::string ConvertErrorText(F&& f)
{
    try {
        f();
    } catch (const EConvertError& e) {
        return e.Message();
    }
    ADD_FAILURE() << "expected an EConvertError";
    return {};
}

template <typename Row>
std::string RowName(const testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}

// --- Writers ---------------------------------------------------------------------------------

struct WriteRow {
    const char* name;
    TDateTime value;
    const char* expected;
};

class TimeToStrTest : public testing::TestWithParam<WriteRow> {};

TEST_P(TimeToStrTest, WritesHoursWithoutLeadingZeroAndTwoDigitMinutesAndSeconds)
{
    EXPECT_EQ(TimeToStr(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TimeToStrTest,
    testing::Values(
        WriteRow{"MidnightIsZeroHours", 0.0, "0:00:00"},
        WriteRow{"HalfADayIsNoon", 0.5, "12:00:00"},
        WriteRow{"NegativeGivesTimeOfAbsoluteValue", -0.25, "6:00:00"},
        WriteRow{"NinetyMinutesPastAnInstant", -1.5 / 24, "1:30:00"},
        WriteRow{"NegativeWrapsEveryDay", -25.0 / 24, "1:00:00"},
        WriteRow{"SecondsAreTruncated", 1.5 / 86400, "0:00:01"},
        WriteRow{"MillisecondsRoundBeforeSecondsAreCut", 0.9996 / 86400, "0:00:01"},
        WriteRow{"LastSecondOfTheDay", 86399.0 / 86400, "23:59:59"},
        WriteRow{"JustUnderADayLeftReadsLastSecond", 0.99999, "23:59:59"},
        WriteRow{"WithinAMillisecondOfMidnightReadsNextDay", 0.99999999999, "0:00:00"},
        WriteRow{"DatePartIsIgnored", 39507.75, "18:00:00"},
        WriteRow{"TenHoursHasTwoHourDigits", 10.0 / 24 + 5.0 / 1440, "10:05:00"}),
    RowName<WriteRow>);

class DateToStrTest : public testing::TestWithParam<WriteRow> {};

TEST_P(DateToStrTest, WritesDayDotMonthDotFourDigitYear)
{
    EXPECT_EQ(DateToStr(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DateToStrTest,
    testing::Values(
        WriteRow{"DayZeroIs30December1899", 0.0, "30.12.1899"},
        WriteRow{"DayOneIs31December1899", 1.0, "31.12.1899"},
        WriteRow{"LeapDay2008", 39507.0, "29.2.2008"},
        WriteRow{"RecentDateWithTimeOfDay", 46095.8, "14.3.2026"},
        WriteRow{"ChristmasEve2024", 45650.0, "24.12.2024"},
        WriteRow{"NegativeTruncatesTowardZero", -0.5, "30.12.1899"},
        WriteRow{"NegativeDayCountsBack", -1.5, "29.12.1899"},
        WriteRow{"RoundingToMillisecondsCanReachTheNextDay", 0.99999999999, "31.12.1899"},
        WriteRow{"SmallYearIsPaddedToFourDigits", -693593.0, "1.1.0001"},
        WriteRow{"LastDayOfTheCalendar", 2958465.5, "31.12.9999"}),
    RowName<WriteRow>);

class DateTimeToStrTest : public testing::TestWithParam<WriteRow> {};

TEST_P(DateTimeToStrTest, WritesDateBlankTimeOrTheDateAlone)
{
    EXPECT_EQ(DateTimeToStr(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DateTimeToStrTest,
    testing::Values(
        WriteRow{"DayAndAHalf", 1.5, "31.12.1899 12:00:00"},
        WriteRow{"WholeDayGivesDateAlone", 1.0, "31.12.1899"},
        WriteRow{"MillisecondsAloneGiveDateAlone", 1.0 + 4.0 / 86400000, "31.12.1899"},
        WriteRow{"OneSecondPastMidnight", 2.0 + 1.0 / 86400, "1.1.1900 0:00:01"},
        WriteRow{"RecentEvening", 39507.0 + 21.0 / 24 + 7.0 / 1440 + 9.0 / 86400, "29.2.2008 21:07:09"}),
    RowName<WriteRow>);

TEST(DateToStrTest, SeparatorSitsJustBeforeTheFourDigitYear)
{
    // The main window takes the date separator from this position of today's date text.
    for (const TDateTime day : {1.0, 39507.0, 46095.0, -693593.0, 2958465.0}) {
        const std::string text = DateToStr(day);
        ASSERT_GE(text.size(), 5u) << text;
        EXPECT_EQ(text[text.size() - 5], DateSeparator) << text;
    }
}

// --- Round trips -----------------------------------------------------------------------------

TEST(RoundTripTest, StrToTimeReadsBackEverySecondOfTheDay)
{
    for (int second = 0; second < 86400; ++second) {
        const TDateTime value = second / 86400.0;
        const std::string text = TimeToStr(value);
        const TDateTime read = StrToTime(text);
        ASSERT_EQ(TimeToStr(read), text) << "second " << second;
        ASSERT_NEAR(read, value, OneMillisecond / 2) << text;
    }
}

TEST(RoundTripTest, StrToDateReadsBackEveryDayFrom1900To2100)
{
    const TDateTime first = EncodeDate(1900, 1, 1);
    const TDateTime last = EncodeDate(2100, 12, 31);
    for (TDateTime day = first; day <= last; day += 1.0) {
        const std::string text = DateToStr(day);
        ASSERT_EQ(StrToDate(text), day) << text;
    }
}

TEST(RoundTripTest, StrToDateReadsBackTheEndsOfTheCalendar)
{
    EXPECT_EQ(StrToDate(DateToStr(-693593.0)), -693593.0);
    EXPECT_EQ(StrToDate(DateToStr(2958465.0)), 2958465.0);
}

// --- StrToTime -------------------------------------------------------------------------------

struct ReadRow {
    const char* name;
    const char* text;
    TDateTime expected;
};

class StrToTimeAcceptsTest : public testing::TestWithParam<ReadRow> {};

TEST_P(StrToTimeAcceptsTest, GivesHoursOver24PlusMinutesOver1440PlusSecondsOver86400)
{
    // Exact equality: arming compares a lead read by StrToTime with the same sum.
    EXPECT_EQ(StrToTime(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StrToTimeAcceptsTest,
    testing::Values(
        ReadRow{"Midnight", "0:00:00", 0.0},
        ReadRow{"Noon", "12:00:00", 0.5},
        ReadRow{"LastSecond", "23:59:59", 23 / 24.0 + 59 / 1440.0 + 59 / 86400.0},
        ReadRow{"OneDigitParts", "1:2:3", 1 / 24.0 + 2 / 1440.0 + 3 / 86400.0},
        ReadRow{"TwoDigitParts", "01:02:03", 1 / 24.0 + 2 / 1440.0 + 3 / 86400.0},
        ReadRow{"FiveMinuteLead", "0:5:00", 5 / 1440.0},
        ReadRow{"FiveSecondLead", "0:00:5", 5 / 86400.0},
        ReadRow{"HourLead", "23:00:00", 23 / 24.0},
        ReadRow{"BlanksAroundTheWholeText", "  7:05:00 ", 7 / 24.0 + 5 / 1440.0}),
    RowName<ReadRow>);

struct RejectRow {
    const char* name;
    const char* text;
};

class StrToTimeRejectsTest : public testing::TestWithParam<RejectRow> {};

TEST_P(StrToTimeRejectsTest, ThrowsNotAValidTime)
{
    const std::string text = GetParam().text;
    EXPECT_EQ(ConvertErrorText([&] { StrToTime(text); }), "'" + text + "' is not a valid time");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StrToTimeRejectsTest,
    testing::Values(
        RejectRow{"Empty", ""},
        RejectRow{"OnlyBlanks", "   "},
        RejectRow{"MissingSeconds", "1:02"},
        RejectRow{"HoursAlone", "12"},
        RejectRow{"Hours24", "24:00:00"},
        RejectRow{"Minutes60", "1:60:00"},
        RejectRow{"Seconds60", "1:00:60"},
        RejectRow{"EmptyMinutes", "1::3"},
        RejectRow{"EmptyHours", ":1:2"},
        RejectRow{"EmptySeconds", "1:2:"},
        RejectRow{"FourParts", "1:2:3:4"},
        RejectRow{"Letters", "a:b:c"},
        RejectRow{"ThreeDigitHours", "001:00:00"},
        RejectRow{"SignedHours", "-1:00:00"},
        RejectRow{"PlusSign", "+1:00:00"},
        RejectRow{"BlankInside", "1: 2:3"},
        RejectRow{"TrailingLetter", "1:2:3x"},
        RejectRow{"DotSeparator", "1.2.3"},
        RejectRow{"Milliseconds", "1:2:3.5"}),
    RowName<RejectRow>);

// --- StrToDate -------------------------------------------------------------------------------

class StrToDateAcceptsTest : public testing::TestWithParam<ReadRow> {};

TEST_P(StrToDateAcceptsTest, GivesWholeDaysSince30December1899)
{
    EXPECT_EQ(StrToDate(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StrToDateAcceptsTest,
    testing::Values(
        ReadRow{"DayOne", "31.12.1899", 1.0},
        ReadRow{"LeapDayOfALeapYear", "29.2.2008", 39507.0},
        ReadRow{"LeadingZeros", "01.03.2005", 38412.0},
        ReadRow{"FirstYearOfTheAlarmRange", "1.1.2004", 37987.0},
        ReadRow{"LeapDayOf2000", "29.2.2000", 36585.0},
        ReadRow{"OneDigitYear", "1.1.1", -693593.0},
        ReadRow{"BlanksAroundTheWholeText", " 24.12.2024  ", 45650.0}),
    RowName<ReadRow>);

TEST(StrToDateTest, LeapDayOfACommonYearFailsWithTheConversionText)
{
    EXPECT_EQ(ConvertErrorText([] { StrToDate("29.2.2005"); }), "'29.2.2005' is not a valid date");
}

class StrToDateRejectsTest : public testing::TestWithParam<RejectRow> {};

TEST_P(StrToDateRejectsTest, ThrowsNotAValidDate)
{
    const std::string text = GetParam().text;
    EXPECT_EQ(ConvertErrorText([&] { StrToDate(text); }), "'" + text + "' is not a valid date");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StrToDateRejectsTest,
    testing::Values(
        RejectRow{"LeapDayOfACommonYear", "29.2.2005"},
        RejectRow{"LeapDayOfACenturyYear", "29.2.1900"},
        RejectRow{"ThirtyFirstOfApril", "31.4.2005"},
        RejectRow{"ThirtiethOfFebruary", "30.2.2008"},
        RejectRow{"DayZero", "0.1.2005"},
        RejectRow{"MonthZero", "1.0.2005"},
        RejectRow{"Month13", "1.13.2005"},
        RejectRow{"YearZero", "1.1.0"},
        RejectRow{"FiveDigitYear", "1.1.20050"},
        RejectRow{"ThreeDigitDay", "001.1.2005"},
        RejectRow{"MissingYear", "1.1"},
        RejectRow{"EmptyMonth", "1..2005"},
        RejectRow{"FourParts", "1.1.2005.1"},
        RejectRow{"SlashSeparator", "1/1/2005"},
        RejectRow{"Empty", ""},
        RejectRow{"Letters", "a.b.c"},
        RejectRow{"NegativeYear", "1.1.-5"},
        RejectRow{"DateWithTime", "1.1.2005 12:00:00"}),
    RowName<RejectRow>);

// --- StrToInt --------------------------------------------------------------------------------

struct IntRow {
    const char* name;
    const char* text;
    int expected;
};

class StrToIntAcceptsTest : public testing::TestWithParam<IntRow> {};

TEST_P(StrToIntAcceptsTest, GivesTheNumber)
{
    EXPECT_EQ(StrToInt(GetParam().text), GetParam().expected);
    int value = 0;
    EXPECT_TRUE(TryStrToInt(GetParam().text, value));
    EXPECT_EQ(value, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StrToIntAcceptsTest,
    testing::Values(
        IntRow{"Zero", "0", 0},
        IntRow{"MinusZero", "-0", 0},
        IntRow{"Decimal", "2004", 2004},
        IntRow{"LeadingZeros", "007", 7},
        IntRow{"LeadingBlanksSkipped", " 12", 12},
        IntRow{"PlusSign", "+7", 7},
        IntRow{"MinusSign", "-42", -42},
        IntRow{"NegativeColour", "-2147483643", -2147483643},
        IntRow{"DollarHex", "$FF", 255},
        IntRow{"LowerCaseXHex", "x1f", 31},
        IntRow{"UpperCaseXHex", "X1F", 31},
        IntRow{"ZeroXHex", "0x1F", 31},
        IntRow{"ZeroUpperXHex", "0X1f", 31},
        IntRow{"SignBeforeHex", "-0x10", -16},
        IntRow{"BlanksThenSignedHex", "  -$A", -10},
        IntRow{"HexWithLeadingZeros", "$000000000FF", 255},
        IntRow{"HighestInteger", "2147483647", INT_MAX},
        IntRow{"LowestInteger", "-2147483648", INT_MIN},
        IntRow{"EightHexDigitsWrapToMinusOne", "$FFFFFFFF", -1},
        IntRow{"HexSignBit", "$80000000", INT_MIN},
        IntRow{"NegatedWrappedHex", "-$FFFFFFFF", 1}),
    RowName<IntRow>);

class StrToIntRejectsTest : public testing::TestWithParam<RejectRow> {};

TEST_P(StrToIntRejectsTest, ThrowsNotAValidIntegerValue)
{
    const std::string text = GetParam().text;
    EXPECT_EQ(ConvertErrorText([&] { StrToInt(text); }), "'" + text + "' is not a valid integer value");
    int value = 0;
    EXPECT_FALSE(TryStrToInt(text, value));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StrToIntRejectsTest,
    testing::Values(
        RejectRow{"Empty", ""},
        RejectRow{"OnlyBlanks", "   "},
        RejectRow{"TrailingBlank", "12 "},
        RejectRow{"TrailingLineEnd", "12\n"},
        RejectRow{"TrailingCarriageReturnLineEnd", "-16777201\r\n"},
        RejectRow{"LeadingTab", "\t12"},
        RejectRow{"BlankInside", "1 2"},
        RejectRow{"BlankAfterSign", "- 1"},
        RejectRow{"SignAlone", "-"},
        RejectRow{"PlusAlone", "+"},
        RejectRow{"TwoSigns", "+-1"},
        RejectRow{"Letters", "abc"},
        RejectRow{"TrailingLetter", "12a"},
        RejectRow{"DecimalPoint", "1.5"},
        RejectRow{"ElevenDigits", "99999999999"},
        RejectRow{"JustAboveHighest", "2147483648"},
        RejectRow{"JustBelowLowest", "-2147483649"},
        RejectRow{"NineHexDigits", "$100000000"},
        RejectRow{"DollarAlone", "$"},
        RejectRow{"ZeroXAlone", "0x"},
        RejectRow{"XAlone", "x"},
        RejectRow{"BadHexDigit", "$FG"},
        RejectRow{"HexPrefixTwice", "0x$1"},
        RejectRow{"HugeDecimal", "123456789012345678901234567890"}),
    RowName<RejectRow>);

// --- IntToStr --------------------------------------------------------------------------------

TEST(IntToStrTest, WritesPlainDecimal)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(7), "7");
    EXPECT_EQ(IntToStr(-2147483643), "-2147483643");
    EXPECT_EQ(IntToStr(4294967296LL), "4294967296");
    EXPECT_EQ(IntToStr(LLONG_MIN), "-9223372036854775808");
}

} // namespace
} // namespace sysutils
