// The tray icon's hint: the rule as a table, and what the ticks of the running program show.

#include <gmock/gmock.h>

#include "app/TrayHint.h"
#include "platform/vcl/MessageBox.h"
#include "program/DirectArming.h"
#include "support/ProgramFixture.h"

namespace tavenor::testing {
namespace {

using sysutils::OneHour;
using sysutils::OneMinute;
using sysutils::OneSecond;

// An ordinary instant of the program's run, so that the differences carry the rounding noise
// real instants do.
constexpr sysutils::TDateTime Now0 = 46378.0 + 10 * OneHour + 17 * OneMinute + 3 * OneSecond;

struct HintCase {
    const char* name;
    bool armed;
    sysutils::TDateTime left; // AlarmAt - Now, in days
    const char* hint;
};

const HintCase hintCases[] = {
    {"notArmedShowsTheProduct", false, 3.0, "Tavenor 1.0 CZ"},
    {"notArmedPastTheInstantToo", false, -2.0, "Tavenor 1.0 CZ"},
    {"halfADay", true, 0.5, "12:00:00"},
    {"oneDaySixHours", true, 1.25, "1 den, 6:00:00"},
    {"exactlyOneDay", true, 1.0, "1 den, 0:00:00"},
    {"justUnderOneDayReadsTheTimeAlone", true, 0.99999, "23:59:59"},
    {"twoDays", true, 2.0 + 30 * OneMinute, "2 dny, 0:30:00"},
    {"threeDaysTwoHours", true, 3.0 + 2 * OneHour, "3 dny, 2:00:00"},
    {"justUnderFiveDaysStillDny", true, 4.9999, "4 dny, 23:59:51"},
    {"exactlyFiveDays", true, 5.0, "5 dnů, 0:00:00"},
    {"exactlySevenDays", true, 7.0, "7 dnů, 0:00:00"},
    {"twelveDaysWithoutLeadingZeros", true, 12.0 + 9 * OneHour + 5 * OneSecond, "12 dnů, 9:00:05"},
    {"secondsAreTruncated", true, 1.5 * OneSecond, "0:00:01"},
    {"nothingLeft", true, 0.0, "0:00:00"},
    // A clock with sub-millisecond readings: the time text goes by whole milliseconds, so does
    // the count of days, and a day less with 0:00:00 after it is never shown.
    {"aHairUnderOneDayIsTheDay", true, 1.0 - 1e-9, "1 den, 0:00:00"},
    {"aHairUnderFiveDaysIsFiveDays", true, 5.0 - 1e-9, "5 dnů, 0:00:00"},
    {"cancelled90MinutesPast", true, -90 * OneMinute, "1:30:00"},
    {"cancelled25HoursPastWrapsAtADay", true, -25 * OneHour, "1:00:00"},
    {"cancelledHalfADayPast", true, -0.5, "12:00:00"},
};

void PrintTo(const HintCase& row, std::ostream* out)
{
    *out << row.name;
}

class TrayHintTextTest : public ::testing::TestWithParam<HintCase> {};

TEST_P(TrayHintTextTest, ReadsAsTheTableSays)
{
    const HintCase& row = GetParam();
    EXPECT_EQ(TrayHintText(row.armed, Now0 + row.left, Now0), row.hint);
}

INSTANTIATE_TEST_SUITE_P(Hints, TrayHintTextTest, ::testing::ValuesIn(hintCases),
                         [](const auto& row) { return std::string(row.param.name); });

class TrayHintTest : public ProgramFixture {};

TEST_F(TrayHintTest, CountsDownEachTickAndTheFiringTickEndsWithTheProductText)
{
    Start();
    Advance(500ms);
    EXPECT_EQ(Main().ikona.Hint(), ProductText) << "nothing armed";
    ArmDirectly(DirectAlarm(atNotice, 48h + 10200ms, 0s)); // no warning
    Advance(500ms);
    EXPECT_EQ(Main().ikona.Hint(), "2 dny, 0:00:09");
    Advance(500ms);
    EXPECT_EQ(Main().ikona.Hint(), "2 dny, 0:00:09");
    Advance(500ms);
    EXPECT_EQ(Main().ikona.Hint(), "2 dny, 0:00:08") << "the hint is rewritten in every tick";

    platform.loop.Suspend(48h); // two days pass in standby
    Advance(500ms);
    EXPECT_EQ(Main().ikona.Hint(), "0:00:08");
    bool fired = false;
    platform.loop.At(8600ms, [&] { // just after the tick at 11.0 s, the first past the instant at 10.7 s
        fired = Form3->Visible();
        EXPECT_EQ(Main().ikona.Hint(), ProductText) << "the tick that fired ended with the product text";
    });
    Advance(9s);
    EXPECT_TRUE(fired);
}

TEST_F(TrayHintTest, AfterZrusitAlarmTheTickThatFollowsAtOnceShowsTheProductText)
{
    Start();
    ArmDirectly(DirectAlarm(atNotice, 1h + 200ms, 0s));
    Advance(1s);
    EXPECT_EQ(Main().ikona.Hint(), "0:59:59");
    ExpectBox("Zrušení alarmu", "Opravdu chcete zrušit alarm?", vcl::MB_ICONQUESTION | vcl::MB_YESNO, vcl::IDYES);
    ExpectBox("Zrušení alarmu", "Alarm byl zrušen.", vcl::MB_ICONINFORMATION);
    platform.loop.At(200ms, [] { Form1->Zruitalarm1.UserClick(); });
    platform.loop.At(199ms, [] { EXPECT_EQ(Form1->ikona.Hint(), "0:59:59"); });
    platform.loop.At(200ms, [] {
        EXPECT_EQ(Form1->ikona.Hint(), ProductText) << "the next tick comes as soon as the click has cancelled";
    });
    Advance(1s);
    EXPECT_FALSE(Main().Record().Armed);
}

} // namespace
} // namespace tavenor::testing
