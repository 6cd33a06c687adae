// Arming's checks on their own, over a fake host and a fixed clock: every box and the order in
// which the fields are tested, including the texts the main window's field rules never let
// through (a time out of range, a field that is not a number), which can still reach arming.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Arming.h"
#include "platform/sysutils/Clock.h"
#include "platform/sysutils/Conversions.h"
#include "platform/sysutils/Exceptions.h"

namespace tavenor::testing {
namespace {

class FixedClock : public sysutils::Clock {
public:
    sysutils::TDateTime now = 0;
    sysutils::TDateTime LocalNow() override { return now; }
    sysutils::MonotonicInstant MonotonicNow() override { return {}; }
    sysutils::ElapsedInstant ElapsedNow() override { return {}; }
};

class FakeArmingHost : public ArmingHost {
public:
    struct Box { std::string text, caption; };
    std::vector<Box> boxes;
    std::vector<std::string> calls;
    bool glyphMissing = false;

    void ShowArmingBox(const std::string& text, const std::string& caption) override
    {
        boxes.push_back({text, caption});
    }
    void SetWarningLeadText(const std::string& text) override { calls.push_back("lead " + text); }
    void SetCancelItemVisible(bool visible) override { calls.push_back(visible ? "item shown" : "item hidden"); }
    void SetCancelled(int cancelled) override { calls.push_back("cancelled " + std::to_string(cancelled)); }
    void ShowRestoreItem() override
    {
        calls.push_back("Obnovit");
        if (glyphMissing)
            throw sysutils::EFOpenError("Cannot open file /x/bmp/obnovit.bmp");
    }
    void HideMainFormToTray() override { calls.push_back("hidden"); }
    void ShowArmedFields(const ArmingFields&) override { calls.push_back("fields"); }
};

ArmingFields ClockFields(std::string h, std::string m, std::string s, std::string d, std::string mo,
                                std::string y)
{
    ArmingFields f;
    f.mode = amClock;
    f.hours = std::move(h);
    f.minutes = std::move(m);
    f.seconds = std::move(s);
    f.day = std::move(d);
    f.month = std::move(mo);
    f.year = std::move(y);
    f.dateSeparator = ".";
    f.lead = "0";
    return f;
}
ArmingFields TimerFields(std::string h, std::string m, std::string s)
{
    ArmingFields f = ClockFields(std::move(h), std::move(m), std::move(s), "x", "x", "x");
    f.mode = amTimer;
    return f;
}


class ArmingChecksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read as arming reads its fields, so that an alarm at 10:00:00 is exactly the present.
        clock.now = sysutils::StrToDate("22.12.2026") + sysutils::StrToTime("10:00:00");
        sysutils::InstallClock(&clock);
    }
    void TearDown() override { sysutils::InstallClock(nullptr); }

    FixedClock clock;
    FakeArmingHost host;
    AlarmRecord record;
};

constexpr const char* B1 = "Špatně zadaný čas alarmu!|Špatný čas alarmu";
constexpr const char* B2 = "Špatně zadané datum alarmu!|Špatné datum alarmu";
constexpr const char* B3 = "Špatně zadané čas a datum alarmu!|Špatné datum a čas alarmu";
constexpr const char* B4 = "Špatně zadaný čas upozornění na alarm!|Špatně zadaný čas";
constexpr const char* B5 = "Špatně zadaný čas alarmu!|Špatně zadaný čas";
constexpr const char* B6 = "Špatně zadaný čas upozornění na alarm!|Špatně zadaný čas";
constexpr const char* B7 = "Špatně nastavený čas upozornění na alarm!|Špatně zadaný čas";

struct CheckCase {
    const char* name;
    ArmingFields fields;
    const char* box; // text|caption, or nullptr when the alarm is armed
};

ArmingFields Lead(ArmingFields f, std::string lead, int unit)
{
    f.warn = true;
    f.lead = std::move(lead);
    f.leadUnit = unit;
    return f;
}

std::vector<CheckCase> CheckCases()
{
    return {
        {"HoursAbove23", ClockFields("24", "0", "0", "1", "1", "2027"), B1},
        {"HoursBelow0", ClockFields("-1", "0", "0", "1", "1", "2027"), B1},
        {"MinutesAbove59", ClockFields("10", "60", "0", "1", "1", "2027"), B1},
        {"MinutesBelow0", ClockFields("10", "-1", "0", "1", "1", "2027"), B1},
        {"SecondsAbove59", ClockFields("10", "0", "60", "1", "1", "2027"), B1},
        {"SecondsBelow0", ClockFields("10", "0", "-1", "1", "1", "2027"), B1},
        {"TimerHoursAbove23", TimerFields("24", "0", "0"), B1},
        {"TimeComesBeforeTheDate", ClockFields("24", "0", "0", "32", "1", "2027"), B1},
        {"DayAbove31", ClockFields("10", "0", "0", "32", "1", "2027"), B2},
        {"DayBelow1", ClockFields("10", "0", "0", "0", "1", "2027"), B2},
        {"MonthAbove12", ClockFields("10", "0", "0", "1", "13", "2027"), B2},
        {"MonthBelow1", ClockFields("10", "0", "0", "1", "0", "2027"), B2},
        {"YearAbove2100", ClockFields("10", "0", "0", "1", "1", "2101"), B2},
        {"YearBelow2004", ClockFields("10", "0", "0", "1", "1", "2003"), B2},
        {"ThirtyFirstOfApril", ClockFields("10", "0", "0", "31", "4", "2027"), B2},
        {"ThirtiethOfFebruary", ClockFields("10", "0", "0", "30", "2", "2028"), B2},
        {"TwentyNinthOfFebruaryPassesTheLengthTest", ClockFields("10", "0", "0", "29", "2", "2028"), nullptr},
        {"HoursNotANumber", ClockFields("x", "0", "0", "1", "1", "2027"), B3},
        {"SecondsEmpty", ClockFields("10", "0", "", "1", "1", "2027"), B3},
        {"AnyTimeFieldNotANumberBeatsARangeFault", ClockFields("24", "0", "x", "1", "1", "2027"), B3},
        {"YearNotANumber", ClockFields("10", "0", "0", "1", "1", "rok"), B3},
        {"DateNotANumberAfterAGoodTime", ClockFields("10", "0", "0", "", "1", "2027"), B3},
        {"TimerReadsNoDate", TimerFields("0", "30", "0"), nullptr},
        {"LeadSecondsAbove59", Lead(TimerFields("1", "0", "0"), "60", 0), B4},
        {"LeadMinutesAbove59", Lead(TimerFields("1", "0", "0"), "60", 1), B4},
        {"LeadHoursAbove23", Lead(TimerFields("1", "0", "0"), "24", 2), B4},
        {"LeadBelow0", Lead(TimerFields("1", "0", "0"), "-1", 1), B4},
        {"LeadEmpty", Lead(TimerFields("1", "0", "0"), "", 1), B4},
        {"LeadNotANumber", Lead(TimerFields("1", "0", "0"), "pět", 1), B4},
        {"LeadWithASignTheTimeCannotRead", Lead(TimerFields("1", "0", "0"), "+5", 1), B4},
        {"LeadUncheckedIsNotRead", TimerFields("1", "0", "0"), nullptr},
        {"AlarmClockInThePast", ClockFields("9", "59", "59", "22", "12", "2026"), B5},
        {"AlarmClockAtTheVeryPresent", ClockFields("10", "0", "0", "22", "12", "2026"), nullptr},
        {"WarningBeforeThePresent", Lead(ClockFields("10", "1", "0", "22", "12", "2026"), "2", 1), B6},
        {"PastBeatsTheWarningTest", Lead(ClockFields("9", "0", "0", "22", "12", "2026"), "2", 1), B5},
        {"TimerShorterThanTheLead", Lead(TimerFields("0", "0", "30"), "31", 0), B7},
        {"TimerEqualToTheLead", Lead(TimerFields("0", "0", "30"), "30", 0), nullptr},
    };
}

class ArmingCheckRowTest : public ArmingChecksTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ArmingCheckRowTest, ShowsTheFirstFaultOrArms)
{
    const CheckCase& c = GetParam();
    ArmAlarm(c.fields, record, host);
    if (!c.box) {
        EXPECT_TRUE(host.boxes.empty()) << host.boxes.front().text;
        EXPECT_TRUE(record.Armed);
        return;
    }
    ASSERT_EQ(host.boxes.size(), 1u) << "exactly one box";
    EXPECT_EQ(host.boxes[0].text + "|" + host.boxes[0].caption, c.box);
    EXPECT_FALSE(record.Armed);
    EXPECT_TRUE(host.calls.empty()) << "nothing of the commit: " << host.calls.front();
}

INSTANTIATE_TEST_SUITE_P(Arming, ArmingCheckRowTest, ::testing::ValuesIn(CheckCases()),
                         [](const ::testing::TestParamInfo<CheckCase>& row) { return std::string(row.param.name); });

TEST_F(ArmingChecksTest, TheCommitRunsInItsOrder)
{
    record.WarningPending = false;
    ArmingFields f = Lead(TimerFields("0", "30", "0"), "5", 1);
    f.kind = atPowerOff;
    f.withAlarmSound = true;
    f.alarmSound = "/a.wav";
    f.warningSound = "/unticked.wav";
    record.WarningSound = "/old.wav";
    ArmAlarm(f, record, host);
    const std::vector<std::string> expected = {"lead 0:05:00", "item shown", "cancelled 0", "Obnovit", "hidden"};
    EXPECT_EQ(host.calls, expected);
    EXPECT_EQ(record.Kind, atPowerOff);
    EXPECT_EQ(record.AlarmSound, "/a.wav");
    EXPECT_EQ(record.WarningSound, "") << "emptied, and not refilled from an unticked row";
    EXPECT_TRUE(record.WarningPending);
    EXPECT_EQ(record.ArmedAt, clock.now);
    EXPECT_DOUBLE_EQ(record.AlarmAt, clock.now + 30 * sysutils::OneMinute);
}

TEST_F(ArmingChecksTest, WhatARejectedAttemptLeavesBehind)
{
    record.AlarmMessage = "stará";
    record.NewWarningLead = 3 * sysutils::OneMinute;
    ArmingFields f = Lead(ClockFields("10", "1", "0", "22", "12", "2026"), "5", 1);
    f.message = "nová";
    ArmAlarm(f, record, host);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(record.AlarmMessage, "nová") << "the message is taken before the lead and instant tests";
    EXPECT_DOUBLE_EQ(record.NewWarningLead, 5.0 / 1440) << "the lead of this attempt";
    EXPECT_DOUBLE_EQ(record.NewAlarmAt, sysutils::StrToDate("22.12.2026") + sysutils::StrToTime("10:1:0"));
    EXPECT_EQ(record.AlarmAt, 0.0) << "the armed instant changes only in the commit";
}

TEST_F(ArmingChecksTest, ABoxInStepsOneToThreeLeavesTheMessageAndInstantAlone)
{
    record.AlarmMessage = "stará";
    ArmingFields f = ClockFields("10", "0", "0", "31", "4", "2027");
    f.message = "nová";
    ArmAlarm(f, record, host);
    EXPECT_EQ(record.AlarmMessage, "stará");
    EXPECT_EQ(record.NewAlarmAt, 0.0);
}

TEST_F(ArmingChecksTest, AnImpossibleDateLeavesUnguardedBeforeTheMessage)
{
    record.AlarmMessage = "stará";
    ArmingFields f = ClockFields("10", "0", "0", "29", "2", "2027");
    f.message = "nová";
    EXPECT_THROW(ArmAlarm(f, record, host), sysutils::EConvertError);
    EXPECT_EQ(record.AlarmMessage, "stará");
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ArmingChecksTest, AMissingGlyphLeavesTheAlarmArmedButNotTheArmingInstant)
{
    host.glyphMissing = true;
    record.ArmedAt = 123;
    EXPECT_THROW(ArmAlarm(TimerFields("0", "10", "0"), record, host), sysutils::EFOpenError);
    EXPECT_TRUE(record.Armed);
    EXPECT_EQ(record.ArmedAt, 123.0);
    EXPECT_EQ(host.calls.back(), "Obnovit") << "the window is not hidden";
}

} // namespace
} // namespace tavenor::testing
