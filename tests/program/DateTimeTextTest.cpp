// The text of a TDateTime for the countdowns, with the program's Czech formats.

#include <gtest/gtest.h>

#include "app/DateTimeText.h"
#include "platform/sysutils/DateTime.h"

namespace tavenor::testing {
namespace {

struct TextCase {
    const char* name;
    sysutils::TDateTime value;
    const char* text;
};

class DateTimeTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(DateTimeTextTest, WritesTheValue)
{
    EXPECT_EQ(DateTimeText(GetParam().value), GetParam().text);
}

// The whole part counts days from 30.12.1899 and the fraction is the time of day, so 5.0 / 1440 is
// five minutes. Below 1 the text is a time alone; from 1 on it is a date, with the time added when
// the fraction is not zero. A negative value drops its whole days: -1.25 reads 6:00:00.
const TextCase textCases[] = {
    {"ZeroIsMidnight", 0, "0:00:00"},
    {"HalfADayIsNoon", 0.5, "12:00:00"},
    {"FiveMinutes", 5.0 / 1440, "0:05:00"},
    {"JustBelowOneDayIsStillATime", 1 - sysutils::OneSecond, "23:59:59"},
    {"OneIsTheDateAlone", 1, "31.12.1899"},
    {"OneAndAHalfIsTheDateWithItsTime", 1.5, "31.12.1899 12:00:00"},
    {"AWholeDayLaterIsADateAlone", 46378, "22.12.2026"},
    {"ALaterInstantIsDateAndTime", 46378 + 0.25, "22.12.2026 6:00:00"},
    {"ANegativeValueIsTheTimeOfItsAbsoluteValue", -0.25, "6:00:00"},
    {"MinusOneAndAQuarterIsAlsoATime", -1.25, "6:00:00"},
    {"ElapsedSecondsReadAsATime", -3 * sysutils::OneSecond, "0:00:03"},
};

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Countdowns, DateTimeTextTest, ::testing::ValuesIn(textCases),
                         [](const ::testing::TestParamInfo<TextCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace tavenor::testing
