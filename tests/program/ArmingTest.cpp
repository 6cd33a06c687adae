// Arming from the main window's fields: the boxes a user's entries lead to, the armed alarm and
// what a successful arming does outside the record, the values an attempt leaves behind for the
// next one, and the failures that go to the default report.

#include <filesystem>

#include "AlarmEntry.h"
#include "app/TrayHint.h"
#include "platform/os/ProgramFolders.h"
#include "platform/os/Utf8Path.h"
#include "platform/sysutils/Conversions.h"
#include "platform/vcl/MessageBox.h"
#include "support/ProgramFixture.h"

namespace tavenor::testing {
namespace {

using sysutils::OneMinute;
using sysutils::OneSecond;

// The clock of every test unless it sets its own: Tuesday 22.12.2026 10:00:00.
constexpr double Today = 46378.0;

AlarmEntry Clock(const char* h, const char* m, const char* s, const char* day, const char* month,
                 const char* year)
{
    AlarmEntry entry;
    entry.mode = amClock;
    entry.hours = h;
    entry.minutes = m;
    entry.seconds = s;
    entry.day = day;
    entry.month = month;
    entry.year = year;
    return entry;
}

AlarmEntry Timer(const char* h, const char* m, const char* s)
{
    AlarmEntry entry;
    entry.hours = h;
    entry.minutes = m;
    entry.seconds = s;
    return entry;
}

AlarmEntry WithLead(AlarmEntry entry, const char* lead, int unit)
{
    entry.warn = true;
    entry.lead = lead;
    entry.leadUnit = unit;
    return entry;
}

AlarmEntry WithoutWarning(AlarmEntry entry)
{
    entry.warn = false;
    return entry;
}

class ArmingTest : public ProgramFixture {
protected:
    void ExpectArmingBox(const std::string& text, const std::string& caption)
    {
        ExpectBox(caption, text, vcl::MB_ICONWARNING);
    }
    // Nothing of the commit happened: the window is up, no alarm, no tray item.
    void ExpectNothingArmed()
    {
        EXPECT_FALSE(Main().Record().Armed);
        EXPECT_TRUE(Main().Visible()) << "the window stays shown";
        EXPECT_FALSE(Main().Zruitalarm1.Visible());
        EXPECT_EQ(Main().Obnovit1.Caption(), "Minimalizovat");
    }
    // Brings the hidden window back from the tray, as a user does before arming again.
    void RestoreFromTray()
    {
        if (!Main().Visible())
            Main().Obnovit1.UserClick();
        ASSERT_TRUE(Main().Visible());
    }
};

struct BoxCase {
    const char* name;
    AlarmEntry entry;
    const char* text;
    const char* caption;
};

class ArmingBoxTest : public ArmingTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(ArmingBoxTest, ShowsItsBoxAndArmsNothing)
{
    Start();
    const BoxCase& c = GetParam();
    ExpectArmingBox(c.text, c.caption);
    FillAndActivate(Main(), c.entry);
    ExpectNothingArmed();
    ASSERT_FALSE(platform.user.ShownBoxes().empty());
    EXPECT_EQ(platform.user.ShownBoxes().back().ownerName, "Form1") << "owned by the main window";
}

constexpr const char* BadTime = "Špatně zadaný čas alarmu!";
constexpr const char* BadDate = "Špatně zadané datum alarmu!";
constexpr const char* BadLead = "Špatně zadaný čas upozornění na alarm!";
constexpr const char* LongLead = "Špatně nastavený čas upozornění na alarm!";
constexpr const char* WrongTime = "Špatně zadaný čas";
constexpr const char* WrongDate = "Špatné datum alarmu";

// What a user can type: the field rules keep every time and date field an integer within its
// range, so the boxes B1 and B3 are reached only by the arming checks' own table
// (ArmingChecksTest); here B2 comes from the month's length, and below from the design year.
const BoxCase boxCases[] = {
    {"B2ThirtyFirstOfApril", Clock("10", "30", "00", "31", "4", "2027"), BadDate, WrongDate},
    {"B2ThirtyFirstOfJune", Clock("10", "30", "00", "31", "6", "2027"), BadDate, WrongDate},
    {"B2ThirtyFirstOfSeptember", Clock("10", "30", "00", "31", "9", "2027"), BadDate, WrongDate},
    {"B2ThirtyFirstOfNovember", Clock("10", "30", "00", "31", "11", "2027"), BadDate, WrongDate},
    {"B2ThirtiethOfFebruary", Clock("10", "30", "00", "30", "2", "2028"), BadDate, WrongDate},
    {"B4EmptiedLead", WithLead(Timer("0", "30", "00"), "", 1), BadLead, WrongTime},
    {"B5AnInstantInThePast", Clock("9", "59", "00", "22", "12", "2026"), BadTime, WrongTime},
    {"B5YesterdayLaterInTheDay", Clock("11", "00", "00", "21", "12", "2026"), BadTime, WrongTime},
    {"B6WarningBeforeNow", WithLead(Clock("10", "01", "00", "22", "12", "2026"), "5", 1), BadLead, WrongTime},
    {"B6WarningSecondsBeforeNow", WithLead(Clock("10", "00", "30", "22", "12", "2026"), "31", 0), BadLead, WrongTime},
    {"B7LeadLongerThanTheTimer", WithLead(Timer("0", "1", "00"), "5", 1), LongLead, WrongTime},
    {"B7HoursLeadLongerThanTheTimer", WithLead(Timer("1", "59", "59"), "2", 2), LongLead, WrongTime},
};

INSTANTIATE_TEST_SUITE_P(MainWindow, ArmingBoxTest, ::testing::ValuesIn(boxCases),
                         [](const ::testing::TestParamInfo<BoxCase>& row) { return std::string(row.param.name); });

// A first show that fails before it fills the time and date fields (no names.dat) leaves their
// design texts, and the design year 2003 lies outside the years arming takes.
TEST_F(ArmingTest, TheDesignYearLeftByAFailedFirstShowIsRejected)
{
    withNamesDat = false;
    ExpectError("Cannot open file " + ProgramFolderFile("names.dat") + ".");
    Start();
    ASSERT_EQ(Main().Edit6.Text(), "2003");
    ExpectArmingBox(BadDate, WrongDate);
    Activate(Main());
    ExpectNothingArmed();

    // The spin takes the year into the range.
    Main().UpDown6.UserClickUp();
    EXPECT_EQ(Main().Edit6.Text(), "2004");
}

TEST_F(ArmingTest, ATimerOfHalfAnHourWithAFiveMinuteWarningIsArmedAndTheWindowGoesToTheTray)
{
    Start();
    const sysutils::TDateTime clicked = Now();
    AlarmEntry entry = WithLead(Timer("0", "30", "00"), "5", 1);
    entry.kind = atStandby;
    entry.alarmSound = "/zvuky/budik.mp3";
    FillAndActivate(Main(), entry);

    const AlarmRecord& r = Main().Record();
    EXPECT_TRUE(r.Armed);
    EXPECT_FALSE(r.AtSetTime) << "a timer is not an alarm clock";
    EXPECT_EQ(r.Kind, atStandby);
    EXPECT_NEAR(r.AlarmAt, clicked + 30 * OneMinute, sysutils::OneMillisecond);
    EXPECT_DOUBLE_EQ(r.WarningLead, 5.0 / 1440);
    EXPECT_DOUBLE_EQ(r.NewWarningLead, 5.0 / 1440);
    EXPECT_TRUE(r.WarningPending);
    EXPECT_EQ(r.AlarmSound, "/zvuky/budik.mp3");
    EXPECT_EQ(r.WarningSound, "") << "an unticked sound row arms no sound";
    EXPECT_EQ(r.ArmedAt, clicked);
    EXPECT_EQ(Main().Tag(), 0) << "not cancelled";
    EXPECT_EQ(Form2->Edit1.Text(), "0:05:00") << "the warning dialog's lead";
    EXPECT_FALSE(Main().Visible()) << "hidden to the tray";
    EXPECT_EQ(Main().Obnovit1.Caption(), "Obnovit");
    EXPECT_FALSE(Main().Obnovit1.Bitmap().Empty()) << "with the glyph of its hidden state";
    EXPECT_TRUE(Main().Zruitalarm1.Visible());
    EXPECT_TRUE(platform.user.ShownBoxes().empty());
}

TEST_F(ArmingTest, AnAlarmClockIsArmedAtItsDateAndTime)
{
    Start();
    AlarmEntry entry = WithLead(Clock("7", "15", "30", "1", "3", "2027"), "2", 2);
    entry.message = "Vstávat!";
    entry.warningSound = "/zvuky/pozor.wav";
    FillAndActivate(Main(), entry);

    const AlarmRecord& r = Main().Record();
    ASSERT_TRUE(r.Armed);
    EXPECT_TRUE(r.AtSetTime);
    EXPECT_DOUBLE_EQ(r.AlarmAt, sysutils::StrToDate("1.3.2027") + sysutils::StrToTime("7:15:30"));
    EXPECT_EQ(sysutils::DateTimeToStr(r.AlarmAt), "1.3.2027 7:15:30");
    EXPECT_DOUBLE_EQ(r.WarningLead, 2.0 / 24);
    EXPECT_EQ(Form2->Edit1.Text(), "2:00:00");
    EXPECT_EQ(r.AlarmMessage, "Vstávat!");
    EXPECT_EQ(r.AlarmSound, "");
    EXPECT_EQ(r.WarningSound, "/zvuky/pozor.wav");
    EXPECT_FALSE(Main().Visible());
}

TEST_F(ArmingTest, ALeadEqualToTheTimerPasses)
{
    Start();
    FillAndActivate(Main(), WithLead(Timer("0", "1", "00"), "1", 1));
    EXPECT_TRUE(Main().Record().Armed);
    EXPECT_DOUBLE_EQ(Main().Record().WarningLead, 1.0 / 1440);
}

TEST_F(ArmingTest, TwentyFourHoursLeftInTheLeadBySwitchingTheUnitIsRejected)
{
    Start();
    Fill(Main(), WithLead(Timer("0", "30", "00"), "24", 1));
    Main().ComboBox3.UserPick(2);
    ASSERT_EQ(Main().Edit8.Text(), "24");
    ExpectArmingBox(BadLead, WrongTime);
    Activate(Main());
    ExpectNothingArmed();

    // Twenty-three hours pass the lead's range.
    FillAndActivate(Main(), WithLead(Timer("23", "59", "59"), "23", 2));
    EXPECT_TRUE(Main().Record().Armed);
    EXPECT_EQ(Form2->Edit1.Text(), "23:00:00");
}

TEST_F(ArmingTest, TheTimerIgnoresTheDateFields)
{
    Start();
    // 31 February in the date fields, entered while they could still be typed in.
    Paste(Main().Edit4, "31");
    Paste(Main().Edit5, "2");
    FillAndActivate(Main(), WithLead(Timer("0", "10", "00"), "1", 1));
    EXPECT_TRUE(Main().Record().Armed);
    EXPECT_FALSE(Main().Record().AtSetTime);
}

TEST_F(ArmingTest, AZeroTimerWithNoLeadEverFiresAtTheNextTick)
{
    Start();
    AlarmEntry entry = WithoutWarning(Timer("0", "0", "0"));
    entry.message = "Hned";
    FillAndActivate(Main(), entry);
    ASSERT_TRUE(Main().Record().Armed);
    EXPECT_EQ(Main().Record().WarningLead, 0.0);
    EXPECT_EQ(Main().Record().AlarmAt, Main().Record().ArmedAt) << "armed at the present instant";
    EXPECT_FALSE(Form3->Visible());
    Advance(500ms);
    EXPECT_FALSE(Main().Record().Armed) << "fired";
    EXPECT_TRUE(Form3->Visible());
    EXPECT_EQ(Form3->Memo1.Text(), "Hned");
    EXPECT_FALSE(Form2->Visible()) << "no warning";
}

TEST_F(ArmingTest, WithUpozornitUntickedTheLeadOfAnEarlierAttemptStillCounts)
{
    Start();
    FillAndActivate(Main(), WithLead(Clock("11", "00", "00", "22", "12", "2026"), "10", 1));
    ASSERT_TRUE(Main().Record().Armed);
    RestoreFromTray();

    // One minute ahead, no warning wanted: the ten minutes of the earlier arming reject it.
    ExpectArmingBox(BadLead, WrongTime);
    FillAndActivate(Main(), WithoutWarning(Clock("10", "01", "00", "22", "12", "2026")));
    EXPECT_DOUBLE_EQ(Main().Record().NewWarningLead, 10.0 / 1440);
    // The earlier alarm is untouched.
    EXPECT_TRUE(Main().Record().Armed);
    EXPECT_EQ(sysutils::TimeToStr(Main().Record().AlarmAt), "11:00:00");

    // A five-minute timer falls short of the same leftover lead.
    ExpectArmingBox(LongLead, WrongTime);
    FillAndActivate(Main(), WithoutWarning(Timer("0", "5", "00")));

    // A lead rejected by B4 does not replace the leftover either.
    ExpectArmingBox(BadLead, WrongTime);
    FillAndActivate(Main(), WithLead(Timer("0", "30", "00"), "", 1));
    EXPECT_DOUBLE_EQ(Main().Record().NewWarningLead, 10.0 / 1440);

    // An alarm far enough ahead is armed with that lead, and the earlier warning still pending.
    FillAndActivate(Main(), WithoutWarning(Clock("12", "00", "00", "22", "12", "2026")));
    EXPECT_TRUE(Main().Record().Armed);
    EXPECT_DOUBLE_EQ(Main().Record().WarningLead, 10.0 / 1440);
    EXPECT_TRUE(Main().Record().WarningPending) << "arming only ever sets the pending warning";
    EXPECT_EQ(Form2->Edit1.Text(), "0:10:00");
}

TEST_F(ArmingTest, ARejectedAttemptStillReplacesTheArmedAlarmsMessage)
{
    Start();
    AlarmEntry first = WithoutWarning(Timer("0", "30", "00"));
    first.message = "Čaj";
    FillAndActivate(Main(), first);
    ASSERT_TRUE(Main().Record().Armed);
    const sysutils::TDateTime alarmAt = Main().Record().AlarmAt;

    RestoreFromTray();
    ExpectArmingBox(LongLead, WrongTime);
    AlarmEntry second = WithLead(Timer("0", "10", "00"), "45", 1);
    second.message = "Káva";
    FillAndActivate(Main(), second);
    EXPECT_EQ(Main().Record().AlarmAt, alarmAt) << "the armed alarm keeps its instant";
    EXPECT_EQ(Main().Record().AlarmMessage, "Káva");

    Advance(30min + 1s);
    EXPECT_FALSE(Main().Record().Armed);
    EXPECT_TRUE(Form3->Visible());
    EXPECT_EQ(Form3->Memo1.Text(), "Káva") << "it fires with the new message";
}

TEST_F(ArmingTest, TheTwentyNinthOfFebruaryOfACommonYearGoesToTheDefaultReport)
{
    SetClock(sysutils::StrToDate("1.1.2005") + 10 * sysutils::OneHour);
    Start();
    const sysutils::TDateTime newAlarmAt = Main().Record().NewAlarmAt;
    AlarmEntry entry = WithLead(Clock("10", "30", "00", "29", "2", "2005"), "5", 1);
    entry.message = "nová";
    ExpectError("'29.2.2005' is not a valid date.");
    FillAndActivate(Main(), entry);
    ExpectNothingArmed();
    EXPECT_EQ(Main().Record().AlarmMessage, "") << "the click left before the message was taken";
    EXPECT_EQ(Main().Record().NewAlarmAt, newAlarmAt);
}

TEST_F(ArmingTest, TheTwentyNinthOfFebruaryOfALeapYearIsArmed)
{
    SetClock(sysutils::StrToDate("1.1.2008") + 10 * sysutils::OneHour);
    Start();
    FillAndActivate(Main(), WithLead(Clock("6", "00", "00", "29", "2", "2008"), "5", 1));
    ASSERT_TRUE(Main().Record().Armed);
    EXPECT_EQ(sysutils::DateTimeToStr(Main().Record().AlarmAt), "29.2.2008 6:00:00");
}

TEST_F(ArmingTest, AMissingGlyphIsReportedAndLeavesTheWindowShownWithTheAlarmArmed)
{
    Start();
    FillAndActivate(Main(), WithLead(Timer("1", "0", "0"), "5", 1));
    ASSERT_TRUE(Main().Record().Armed);
    const sysutils::TDateTime firstArmedAt = Main().Record().ArmedAt;
    RestoreFromTray();
    Advance(2s);

    const std::string glyph = os::ProgramFilePath(os::ProgramFile::RestoreGlyph);
    ASSERT_TRUE(std::filesystem::remove(os::PathFromUtf8(glyph)));
    ExpectError("Cannot open file " + glyph + ".");
    AlarmEntry entry = WithLead(Timer("0", "20", "0"), "1", 1);
    entry.kind = atRestart;
    FillAndActivate(Main(), entry);

    const AlarmRecord& r = Main().Record();
    EXPECT_TRUE(r.Armed) << "the commit up to the sounds stands";
    EXPECT_EQ(r.Kind, atRestart);
    EXPECT_DOUBLE_EQ(r.WarningLead, 1.0 / 1440);
    EXPECT_NEAR(r.AlarmAt, Now() + 20 * OneMinute, sysutils::OneMillisecond);
    EXPECT_TRUE(Main().Zruitalarm1.Visible());
    EXPECT_EQ(Main().Obnovit1.Caption(), "Obnovit");
    EXPECT_EQ(r.ArmedAt, firstArmedAt) << "the arming instant is the earlier one";
    EXPECT_TRUE(Main().Visible()) << "the window stays shown";
}

TEST_F(ArmingTest, AnEarlierAlarmFiresWhileAnArmingBoxIsOpen)
{
    Start();
    AlarmEntry first = WithoutWarning(Timer("0", "0", "3"));
    first.message = "první";
    FillAndActivate(Main(), first);
    RestoreFromTray();

    // The box stays open ten seconds; the earlier alarm's instant comes meanwhile.
    ExpectBox(WrongTime, LongLead, vcl::MB_ICONWARNING, vcl::IDOK, 10s);
    AlarmEntry second = WithLead(Timer("0", "1", "0"), "2", 1);
    second.message = "druhá";
    FillAndActivate(Main(), second);

    EXPECT_FALSE(Main().Record().Armed) << "fired inside the box, and the rejected attempt armed nothing";
    EXPECT_TRUE(Form3->Visible());
    EXPECT_EQ(Form3->Memo1.Text(), "druhá") << "the attempt had already replaced the message";
    EXPECT_FALSE(Main().Zruitalarm1.Visible());
}

TEST_F(ArmingTest, ArmingAgainStartsOverAfterACancelInTheWarning)
{
    Start();
    FillAndActivate(Main(), WithLead(Timer("0", "0", "20"), "10", 0));
    platform.loop.At(12s, [] {
        ASSERT_TRUE(Form2->Visible());
        Form2->BitBtn2.UserClick();
    });
    ExpectBox("Zrušení alarmu", "Opravdu chcete zrušit alarm?", vcl::MB_ICONQUESTION | vcl::MB_YESNO, vcl::IDYES);
    Advance(13s);
    ASSERT_EQ(Main().Tag(), 1) << "cancelled in the warning";

    RestoreFromTray();
    // Fifteen seconds: not shorter than the ten-second lead left from the first arming.
    FillAndActivate(Main(), WithoutWarning(Timer("0", "0", "15")));
    EXPECT_EQ(Main().Tag(), 0);
    EXPECT_TRUE(Main().Zruitalarm1.Visible());
    Advance(16s);
    EXPECT_FALSE(Main().Record().Armed) << "the new alarm fires";
    EXPECT_TRUE(Form3->Visible());
}

} // namespace
} // namespace tavenor::testing
