// The number fields' rules without a window: the wrap at the outer steps of each field's spin,
// the lead's range per unit, and the two-digit form of minutes and seconds. The same rules seen
// through the main window's keys and arrows are in EditingRulesTest.

#include <gtest/gtest.h>

#include "app/FieldRules.h"

namespace tavenor::testing {
namespace {

struct WrapCase {
    const char* name;
    SpinRange range;
    int value;
    int wrapped;
};

class WrapOuterStepTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapOuterStepTest, GivesTheValueTheFieldKeeps)
{
    const WrapCase& c = GetParam();
    EXPECT_EQ(WrapOuterStep(c.value, c.range), c.wrapped)
        << "in " << c.range.min << ".." << c.range.max << ", " << c.value;
}

constexpr SpinRange Hours{-1, 24};
constexpr SpinRange Minutes{-1, 60};
constexpr SpinRange Days{0, 32};
constexpr SpinRange Months{0, 13};
constexpr SpinRange Years{2003, 2101};
constexpr SpinRange LeadInMinutes{0, 60};
constexpr SpinRange LeadInHours{0, 24};

const WrapCase wrapCases[] = {
    {"HoursAbove23GiveZero", Hours, 24, 0},
    {"HoursBelowZeroGive23", Hours, -1, 23},
    {"HoursAtTheValidEndsStay", Hours, 23, 23},
    {"ZeroHoursStay", Hours, 0, 0},
    {"MinutesAbove59GiveZero", Minutes, 60, 0},
    {"MinutesBelowZeroGive59", Minutes, -1, 59},
    {"MinutesWithinStay", Minutes, 7, 7},
    {"Day32GivesTheFirst", Days, 32, 1},
    {"DayZeroGivesThe31st", Days, 0, 31},
    {"Month13GivesJanuary", Months, 13, 1},
    {"MonthZeroGivesDecember", Months, 0, 12},
    {"Year2101Gives2004", Years, 2101, 2004},
    {"Year2003Gives2100", Years, 2003, 2100},
    {"Year2004Stays", Years, 2004, 2004},
    {"ALeadOf60MinutesGivesOne", LeadInMinutes, 60, 1},
    {"ALeadOfZeroGivesTheHighest", LeadInMinutes, 0, 59},
    {"ALeadOf24HoursGivesOne", LeadInHours, 24, 1},
    {"ALeadOfZeroHoursGives23", LeadInHours, 0, 23},
    // The spin holds a typed number in its range, so the rule never sees one beyond an outer step;
    // it leaves one alone all the same.
    {"AValueBeyondTheOuterStepsStays", Hours, 30, 30},
};

INSTANTIATE_TEST_SUITE_P(Fields, WrapOuterStepTest, ::testing::ValuesIn(wrapCases),
                         [](const ::testing::TestParamInfo<WrapCase>& row) { return std::string(row.param.name); });

TEST(LeadUnitTest, HoursGoUpTo23AndEveryOtherUnitTo59)
{
    EXPECT_EQ(HighestLead(luSeconds), 59);
    EXPECT_EQ(HighestLead(luMinutes), 59);
    EXPECT_EQ(HighestLead(luHours), 23);
    EXPECT_EQ(HighestLead(-1), 59) << "a list with nothing picked counts as minutes";
    EXPECT_EQ(LeadSpinMax(luMinutes), 60);
    EXPECT_EQ(LeadSpinMax(luHours), 24);
    for (const int unit : {-1, 0, 1, 2})
        EXPECT_EQ(WrapOuterStep(LeadSpinMax(unit), {0, LeadSpinMax(unit)}), 1)
            << "one step above the highest lead of unit " << unit << " is 1";
}

TEST(TwoDigitsTest, PutsAZeroBeforeASingleDigit)
{
    EXPECT_EQ(TwoDigits(0), "00");
    EXPECT_EQ(TwoDigits(7), "07");
    EXPECT_EQ(TwoDigits(10), "10");
    EXPECT_EQ(TwoDigits(59), "59");
}

} // namespace
} // namespace tavenor::testing
