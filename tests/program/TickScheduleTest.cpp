// When the main window's tick and the warning's countdown next come: a table of the states that
// matter, each row with the wait it must give.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "app/TickSchedule.h"

namespace tavenor::testing {
namespace {

using namespace std::chrono_literals;
using sysutils::OneMillisecond;

// Tuesday 22.12.2026 10:00:00 plus `ms` milliseconds.
sysutils::TDateTime At(long long ms)
{
    // Milliseconds become a fraction of a day, so At(1234) is 10:00:01.234. Whole seconds of `ms`
    // are whole seconds of the clock, which keeps the table's sums simple.
    return 46378.0 + 10.0 / 24 + static_cast<double>(ms) * OneMillisecond;
}

struct ScheduleCase {
    const char* name;
    TickView view;
    long long nowMs;
    // Empty means that no tick is wanted at all, which is different from a wait of zero.
    std::optional<std::chrono::milliseconds> next;
};

TickView Shown()
{
    TickView v;
    v.windowShown = true;
    return v;
}
// The warning's instant is `alarmMs` less `leadMs`: 10200 and 5000 put it at 5200. The lead
// matters only while `pending` is true.
TickView Armed(bool shown, long long alarmMs, bool pending = false, long long leadMs = 0, bool cancelled = false)
{
    TickView v;
    v.windowShown = shown;
    v.armed = true;
    v.cancelled = cancelled;
    v.warningPending = pending;
    v.alarmAt = At(alarmMs);
    v.warningLead = static_cast<double>(leadMs) * OneMillisecond;
    return v;
}

// The earliest event wins. A shown clock at 300 waits 700 for its next second. A hidden alarm at
// 60200 has 59900 left at 300; its hint changes just after 59000 are left, at 1201, hence 901.
// Cancelled at 10000 and seen at 9600, it next changes at 11000, hence 1400. A pending warning at
// 5200 seen from 5000 gives 200. An instant already reached but not acted on is tried again after
// 500, not at once, which would spin.
const ScheduleCase scheduleCases[] = {
    {"HiddenWithNothingArmedNeverTicks", TickView{}, 1234, std::nullopt},
    {"HiddenWithAFiredAlarmNeverTicks", [] { auto v = Armed(false, 0); v.armed = false; return v; }(), 5000, std::nullopt},
    {"ShownTicksAtTheClocksNextSecond", Shown(), 300, 700ms},
    {"ShownOnASecondTicksAtTheNextOne", Shown(), 2000, 1000ms},
    {"ShownJustBeforeASecondWaitsAMillisecond", Shown(), 2999, 1ms},
    {"HiddenArmedTicksJustAfterTheHintsNextWholeSecond", Armed(false, 60200), 300, 901ms},
    {"HiddenArmedOnAWholeSecondLeftDropsASecondAMillisecondLater", Armed(false, 60000), 2000, 1ms},
    {"InTheLastSecondTheHintWaitsForASecondPastTheInstant", Armed(false, 10000, false, 0, true), 9600, 1400ms},
    {"CancelledPastItsInstantCountsUpEachWholeSecond", Armed(false, 10000, false, 0, true), 12300, 700ms},
    {"CancelledShownFollowsTheClockAlone", Armed(true, 10000, false, 0, true), 4300, 700ms},
    {"TheClocksSecondComesBeforeTheAlarmsInstant", Armed(true, 10200), 9300, 700ms},
    {"TheAlarmsInstantWithinTheSecond", Armed(true, 10200), 10050, 150ms},
    {"HiddenTheAlarmsInstantComesBeforeTheHintsSecond", Armed(false, 10200), 9250, 950ms},
    {"ThePendingWarningsInstant", Armed(true, 10200, true, 5000), 5000, 200ms},
    {"AWarningNoLongerPendingIsNotWaitedFor", Armed(true, 10200, false, 5000), 5000, 1000ms},
    {"ACancelledAlarmWaitsForNeitherWarningNorFiring", Armed(true, 10200, true, 5000, true), 5000, 1000ms},
    {"ADueAlarmTheTickDidNotFireIsTriedAtTheCadence", Armed(true, 10000), 10000, 500ms},
    {"ADueWarningTheTickDidNotOpenIsTriedAtTheCadence", Armed(true, 20000, true, 15000), 6000, 500ms},
};

class NextTick : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(NextTick, ComesWhenSomethingCanChange)
{
    const ScheduleCase& row = GetParam();
    const auto next = NextTickIn(row.view, At(row.nowMs));
    // Stops the case before an empty result is dereferenced.
    ASSERT_EQ(next.has_value(), row.next.has_value()) << "whether a tick is wanted at all";
    if (row.next) {
        EXPECT_EQ(next->count(), row.next->count()) << "milliseconds to the next tick";
    }
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(States, NextTick, ::testing::ValuesIn(scheduleCases),
                         [](const auto& row) { return std::string(row.param.name); });

struct CountdownCase {
    const char* name;
    bool shown;
    long long openMs; // since the dialog opened
    std::optional<std::chrono::milliseconds> next;
};

// Ticks fall half a second after the opening and then every second: 500, 1500, 2500. From 1200 the
// wait is 300. A tick late at 1510 waits 990, to 2500, so lateness does not add up. A clock set
// back to before the opening gives 500, not a wait of several seconds.
const CountdownCase countdownCases[] = {
    {"HiddenNeverTicks", false, 800, std::nullopt},
    {"JustOpenedTicksHalfASecondLater", true, 0, 500ms},
    {"AtItsFirstTickTheNextIsASecondLater", true, 500, 1000ms},
    {"BetweenTicks", true, 1200, 300ms},
    {"ALateTickKeepsTheHalfSeconds", true, 1510, 990ms},
    {"AClockSetBackBeforeTheOpeningWaitsHalfASecond", true, -4000, 500ms},
};

class NextCountdownTick : public ::testing::TestWithParam<CountdownCase> {};

TEST_P(NextCountdownTick, ComesWhenTheCountdownChanges)
{
    const CountdownCase& row = GetParam();
    const sysutils::TDateTime shownAt = At(0);
    // Both instants come from the same base, so only the time since the opening decides the
    // result.
    const auto next = NextCountdownTickIn(row.shown, shownAt, shownAt + static_cast<double>(row.openMs) * OneMillisecond);
    ASSERT_EQ(next.has_value(), row.next.has_value());
    if (row.next) {
        EXPECT_EQ(next->count(), row.next->count());
    }
}

INSTANTIATE_TEST_SUITE_P(States, NextCountdownTick, ::testing::ValuesIn(countdownCases),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace tavenor::testing
