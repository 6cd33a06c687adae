// What the wall clock's jumps and a suspend do to the three kinds of alarm, on the headless
// program: a kitchen timer measures real time (suspend included) whatever the wall clock does;
// an alarm clock keeps its wall-clock instant. Each row arms through the main window's fields,
// lets the clock jump (or the machine sleep) 20 s later, and records on the elapsed-time clock
// when the warning opens and when the alarm fires, and what the hint said just before.

#include <gmock/gmock.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/sysutils/Conversions.h"
#include "program/AlarmEntry.h"
#include "platform/sysutils/DateTime.h"
#include "support/ProgramFixture.h"

namespace tavenor::testing {
namespace {

using sysutils::EncodeDate;
using sysutils::EncodeTime;
using sysutils::TDateTime;

enum class Change { Jump, Suspend };

struct Night {
    const char* name;
    TDateTime start; // the local wall clock when the alarm is armed
    Change change;
    std::chrono::milliseconds by;
};

TDateTime At(int year, int month, int day, int hour, int minute, int second)
{
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, second, 0);
}

// 20 s after arming. The two daylight-saving nights in Europe/Prague: on 28.3.2027 the local
// clock goes from 1:59:59 to 3:00:00, on 31.10.2027 from 2:59:59 back to 2:00:00; each is armed
// 20 s before the change, so the jump falls where the local clock makes it.
const Night nights[] = {
    {"HourForward", At(2026, 12, 22, 10, 0, 0), Change::Jump, std::chrono::hours(1)},
    {"HourBack", At(2026, 12, 22, 10, 0, 0), Change::Jump, -std::chrono::hours(1)},
    {"DayForward", At(2026, 12, 22, 10, 0, 0), Change::Jump, std::chrono::hours(24)},
    {"SummerTimeBegins", At(2027, 3, 28, 1, 59, 40), Change::Jump, std::chrono::hours(1)},
    {"SummerTimeEnds", At(2027, 10, 31, 2, 59, 40), Change::Jump, -std::chrono::hours(1)},
    {"TenMinutesSuspended", At(2026, 12, 22, 10, 0, 0), Change::Suspend, std::chrono::minutes(10)},
};

enum class Subject { Timer40s, Timer2h, Clock40s };

const char* NameOf(Subject subject)
{
    switch (subject) {
    case Subject::Timer40s: return "minutka 40 s";
    case Subject::Timer2h: return "minutka 2 h";
    case Subject::Clock40s: return "budík +40 s";
    }
    return "";
}

// What a user sees, in seconds of real time since arming (the elapsed-time clock, which counts a
// suspend too), to the half second of the ticks.
struct Seen {
    std::optional<double> warningOpens;
    double fires;
    std::string hintJustBefore;
};

struct Row {
    const char* night;
    Subject subject;
    Seen expected;
};

// A kitchen timer goes its full time every night, suspended or not (during a suspend its time
// runs out asleep: it fires at the first tick after the resume, past its warning). An alarm clock
// fires when the wall clock shows its instant: at once after a jump over it, an hour later after
// the clock went back.
const Row rows[] = {
    {"HourForward", Subject::Timer40s, {30, 40, "0:00:00"}},
    {"HourForward", Subject::Timer2h, {6900, 7200, "0:00:00"}},
    {"HourForward", Subject::Clock40s, {std::nullopt, 20.5, "0:00:20"}},
    {"HourBack", Subject::Timer40s, {30, 40, "0:00:00"}},
    {"HourBack", Subject::Timer2h, {6900, 7200, "0:00:00"}},
    {"HourBack", Subject::Clock40s, {3630, 3640, "0:00:00"}},
    {"DayForward", Subject::Timer40s, {30, 40, "0:00:00"}},
    {"DayForward", Subject::Timer2h, {6900, 7200, "0:00:00"}},
    {"DayForward", Subject::Clock40s, {std::nullopt, 20.5, "0:00:20"}},
    {"SummerTimeBegins", Subject::Timer40s, {30, 40, "0:00:00"}},
    {"SummerTimeBegins", Subject::Timer2h, {6900, 7200, "0:00:00"}},
    {"SummerTimeBegins", Subject::Clock40s, {std::nullopt, 20.5, "0:00:20"}},
    {"SummerTimeEnds", Subject::Timer40s, {30, 40, "0:00:00"}},
    {"SummerTimeEnds", Subject::Timer2h, {6900, 7200, "0:00:00"}},
    {"SummerTimeEnds", Subject::Clock40s, {3630, 3640, "0:00:00"}},
    {"TenMinutesSuspended", Subject::Timer40s, {std::nullopt, 620.5, "0:00:20"}},
    {"TenMinutesSuspended", Subject::Timer2h, {6900, 7200, "0:00:00"}},
    {"TenMinutesSuspended", Subject::Clock40s, {std::nullopt, 620.5, "0:00:20"}},
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.night << ", " << NameOf(row.subject);
}

std::string Seconds(const std::optional<double>& value)
{
    if (!value)
        return "never";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", *value);
    return text;
}

class ClockJumpTest : public ProgramFixture, public ::testing::WithParamInterface<Row> {
protected:
    const Night& NightOf(const Row& row)
    {
        for (const Night& night : nights)
            if (std::string(night.name) == row.night)
                return night;
        throw std::logic_error("no such night");
    }

    // The fields of the main window for the subject, armed now with its warning.
    void Arm(Subject subject)
    {
        AlarmEntry entry;
        entry.message = "Čas";
        entry.warn = true;
        switch (subject) {
        case Subject::Timer40s:
            entry.seconds = "40";
            entry.lead = "10";
            entry.leadUnit = 0;
            break;
        case Subject::Timer2h:
            entry.hours = "2";
            entry.lead = "5";
            entry.leadUnit = 1;
            break;
        case Subject::Clock40s: {
            const TDateTime at = Now() + 40 * sysutils::OneSecond;
            const sysutils::CalendarDate date = sysutils::DecodeDate(at);
            const sysutils::TimeOfDay time = sysutils::DecodeTime(at);
            entry.mode = amClock;
            entry.hours = sysutils::IntToStr(time.hour);
            entry.minutes = sysutils::IntToStr(time.minute);
            entry.seconds = sysutils::IntToStr(time.second);
            entry.day = sysutils::IntToStr(date.day);
            entry.month = sysutils::IntToStr(date.month);
            entry.year = sysutils::IntToStr(date.year);
            entry.lead = "10";
            entry.leadUnit = 0;
            break;
        }
        }
        FillAndActivate(Main(), entry);
        ASSERT_TRUE(Main().Record().Armed) << "the row's alarm arms";
    }
};

TEST_P(ClockJumpTest, AKitchenTimerGoesItsRealTimeAndAnAlarmClockKeepsItsWallClockInstant)
{
    const Row& row = GetParam();
    const Night& night = NightOf(row);
    SetClock(night.start);
    Start();
    Arm(row.subject);
    const sysutils::ElapsedInstant armed = platform.loop.ElapsedNow();
    auto sinceArming = [&] { return std::chrono::duration<double>(platform.loop.ElapsedNow() - armed).count(); };

    platform.loop.At(20s, [&] {
        if (night.change == Change::Jump)
            platform.loop.JumpClock(night.by);
        else
            platform.loop.Suspend(night.by);
    });
    // Looks at the program a quarter second after every tick, from inside whatever wait is open.
    Seen seen{std::nullopt, -1, ""};
    std::string lastHint;
    std::function<void()> look = [&] {
        if (seen.fires < 0) {
            if (!seen.warningOpens && Form2->Visible())
                seen.warningOpens = sinceArming() - 0.25;
            if (Form3->Visible()) {
                seen.fires = sinceArming() - 0.25;
                seen.hintJustBefore = lastHint;
            }
            lastHint = Main().ikona.Hint();
        }
        platform.loop.At(500ms, look);
    };
    platform.loop.At(250ms, look);
    Advance(std::chrono::hours(2) + 1min);

    std::printf("%-20s %-13s warning %-9s fires %-9s hint before %s\n", row.night, NameOf(row.subject),
                Seconds(seen.warningOpens).c_str(), Seconds(seen.fires).c_str(), seen.hintJustBefore.c_str());
    ASSERT_GE(seen.fires, 0) << "the alarm fired";
    EXPECT_NEAR(seen.fires, row.expected.fires, 0.5) << "when it fires, in real seconds since arming";
    EXPECT_EQ(seen.hintJustBefore, row.expected.hintJustBefore) << "the hint at the tick before";
    ASSERT_EQ(seen.warningOpens.has_value(), row.expected.warningOpens.has_value()) << "whether it warns";
    if (row.expected.warningOpens) {
        EXPECT_NEAR(*seen.warningOpens, *row.expected.warningOpens, 0.5) << "when the warning opens";
    }
}

INSTANTIATE_TEST_SUITE_P(Nights, ClockJumpTest, ::testing::ValuesIn(rows), [](const auto& row) {
    const char* subject = row.param.subject == Subject::Timer40s ? "Timer40s"
                          : row.param.subject == Subject::Timer2h ? "Timer2h"
                                                                   : "Clock40s";
    return std::string(row.param.night) + "_" + subject;
});

} // namespace
} // namespace tavenor::testing

namespace tavenor::testing {
namespace {

class JumpAroundArmingTest : public ProgramFixture {
protected:
    void ArmTimer40s()
    {
        AlarmEntry entry;
        entry.seconds = "40";
        entry.warn = false;
        FillAndActivate(Main(), entry);
        ASSERT_TRUE(Main().Record().Armed);
    }
    // Armed at 0.2 s: the alarm's instant is at 40.2 s.
    void ExpectFiresAt40Point2()
    {
        Advance(40s - 1ms);
        EXPECT_FALSE(Form3->Visible()) << "not before its 40 s";
        Advance(1ms);
        EXPECT_TRUE(Form3->Visible()) << "at its instant, 40 s after arming";
    }
};

// Between two ticks the program cannot tell by the clocks alone whether the jump came before or
// after the arming; arming itself tells it.
TEST_F(JumpAroundArmingTest, AJumpJustBeforeArmingLeavesTheNewTimerAlone)
{
    Start();
    Advance(200ms);
    platform.loop.JumpClock(-1h);
    ArmTimer40s();
    ExpectFiresAt40Point2();
}

TEST_F(JumpAroundArmingTest, AJumpJustAfterArmingMovesTheNewTimer)
{
    Start();
    Advance(200ms);
    ArmTimer40s();
    platform.loop.JumpClock(1h);
    ExpectFiresAt40Point2();
}

} // namespace
} // namespace tavenor::testing
