// A budík that repeats: armed from the command line, it is armed again for its next day whenever
// it comes (a notice, a power action), at the same local time across month and year ends, 29
// February and both daylight-saving changes; kept in the saved alarm, restored after missed days,
// and ended by "Aktivovat", the tray's "Zrušit alarm" and --zrusit. Also the words and texts of
// the repeat.

#include <gmock/gmock.h>

#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "AlarmEntry.h"
#include "SavedStateSupport.h"
#include "app/AlarmRepeat.h"
#include "app/CommandLine.h"
#include "app/ScriptClient.h"
#include "store/SavedAlarm.h"

namespace tavenor::testing {
namespace {

using sysutils::DateTimeToStr;
using sysutils::TDateTime;

TDateTime At(const std::string& text)
{
    const std::size_t blank = text.find(' ');
    return sysutils::StrToDate(text.substr(0, blank)) + sysutils::StrToTime(text.substr(blank + 1));
}

TEST(AlarmRepeatRules, WordsTextsAndTheNextDay)
{
    struct Row {
        const char* word;
        std::optional<std::uint8_t> days;
        const char* canonical;
        const char* text;
    };
    const Row rows[] = {
        {"denne", EveryDay, "denne", "každý den"},
        {"pracovni-dny", WorkingDays, "pracovni-dny", "každý pracovní den"},
        {"vikend", Weekend, "vikend", "každou sobotu a neděli"},
        {"pa,po,st", rdMonday | rdWednesday | rdFriday, "po,st,pa", "v pondělí, ve středu a v pátek"},
        {"ct", rdThursday, "ct", "ve čtvrtek"},
        {"so,ne", Weekend, "vikend", "každou sobotu a neděli"},
        {"po,ut,st,ct,pa,so,ne", EveryDay, "denne", "každý den"},
        {"po,ut,st,ct,pa", WorkingDays, "pracovni-dny", "každý pracovní den"},
        {"", std::nullopt, "", ""},
        {"po,", std::nullopt, "", ""},
        {"po,po", std::nullopt, "", ""},
        {"Po", std::nullopt, "", ""},
        {"pondeli", std::nullopt, "", ""},
        {"denně", std::nullopt, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        EXPECT_EQ(ReadRepeatDays(row.word), row.days);
        if (row.days) {
            EXPECT_EQ(RepeatDaysWord(*row.days), row.canonical);
            EXPECT_EQ(RepeatDaysText(*row.days), row.text);
            EXPECT_EQ(ReadRepeatDays(RepeatDaysWord(*row.days)), row.days) << "the word reads back";
        }
    }

    struct Next {
        const char* name;
        std::uint8_t days;
        const char* time;
        const char* after;
        const char* next;
    };
    const Next nexts[] = {
        {"daily, later today", EveryDay, "22:00:00", "4.1.2027 16:12:00", "4.1.2027 22:00:00"},
        {"daily, just after it came", EveryDay, "22:00:00", "4.1.2027 22:00:00", "5.1.2027 22:00:00"},
        {"working days from Friday night", WorkingDays, "6:30:00", "8.1.2027 6:30:01", "11.1.2027 6:30:00"},
        {"the weekend from Monday", Weekend, "9:00:00", "4.1.2027 8:00:00", "9.1.2027 9:00:00"},
        {"over a month end", EveryDay, "23:30:00", "31.1.2027 23:45:00", "1.2.2027 23:30:00"},
        {"over a year end", EveryDay, "0:30:00", "31.12.2027 0:30:00", "1.1.2028 0:30:00"},
        {"to 29 February", rdTuesday, "8:00:00", "23.2.2028 8:00:00", "29.2.2028 8:00:00"},
        {"a week to the same day", rdMonday, "7:00:00", "4.1.2027 7:00:00", "11.1.2027 7:00:00"},
    };
    for (const Next& row : nexts) {
        SCOPED_TRACE(row.name);
        const AlarmRepeat repeat{row.days,
                                 static_cast<std::int32_t>(std::lround(sysutils::StrToTime(row.time) * 86400))};
        EXPECT_EQ(DateTimeToStr(NextOccurrence(repeat, At(row.after))), row.next);
    }
}

// The saved value beside the Parts' values, which an older reader passes over; one whose "Start"
// is not its alarm's (a key written since by a reader of the old values) counts as none.
TEST(AlarmRepeatRules, TheSavedValueBelongsToItsAlarm)
{
    const TDateTime armedAt = At("4.1.2027 16:12:03");
    const AlarmRepeat repeat{WorkingDays, 22 * 3600};
    EXPECT_EQ(RepeatKeyText(repeat, armedAt), "pracovni-dny;22:00:00;4.1.2027 16:12:03");
    EXPECT_EQ(RepeatKeyText(AlarmRepeat{}, armedAt), "");
    EXPECT_EQ(ReadRepeatKeyText("pracovni-dny;22:00:00;4.1.2027 16:12:03", armedAt), repeat);
    for (const char* other : {"pracovni-dny;22:00:00;4.1.2027 16:12:04", "", "pracovni-dny;22:00:00",
                              "nikdy;22:00:00;4.1.2027 16:12:03", "denne;25:00:00;4.1.2027 16:12:03"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(ReadRepeatKeyText(other, armedAt), std::nullopt);
    }
}

class RepeatTest : public SavedStateTest {
protected:
    ScriptRun Run(const std::vector<std::string>& arguments)
    {
        const CommandLine line = ParseCommandLine(arguments);
        EXPECT_EQ(line.kind, CommandLine::Kind::Request) << line.text;
        return RunScriptRequest(line.verb, line.request, platform.scripts);
    }

    // The instants at which the alarm came, from the announcements after its arming: each one
    // announces the alarm as it is after it came (the next day's, or none). An arming in the
    // window (`armedAgain`) announces too.
    std::vector<std::string> Came(std::size_t armedAnnouncement, std::optional<std::size_t> armedAgain = {}) const
    {
        std::vector<std::string> came;
        for (std::size_t i = armedAnnouncement + 1; i < platform.scripts.announcedAt.size(); ++i)
            if (i != armedAgain)
                came.push_back(DateTimeToStr(platform.scripts.announcedAt[i]));
        return came;
    }

    void CloseNoticeIfShown()
    {
        if (Form3->Visible())
            Form3->BitBtn1.UserClick();
    }
};

// One row per way a repeat goes on, compared by the instants at which the alarm came and by what
// the saved alarm holds at the end.
TEST_F(RepeatTest, ArepeatingBudikComesAgainOnItsDays)
{
    enum class Then { Nothing, Restart, Aktivovat };
    struct Row {
        const char* name;
        const char* start;
        std::vector<std::string> arguments;
        const char* until; // the clock at the end of the row
        std::vector<std::string> came;
        const char* storedAt; // "Kdy" at the end; nullptr: "Alarm" is 0
        const char* storedRepeat = "";
        const char* jumpAt = nullptr; // a daylight-saving change: the clock jumps then by `jumpHours`
        int jumpHours = 0;
        Then then = Then::Nothing; // after the first time it came
        const char* offFrom = nullptr; // the program does not run from then until `offUntil`
        const char* offUntil = nullptr;
        const char* told = nullptr; // the notice of what was missed
    };
    const Row rows[] = {
        {"daily", "4.1.2027 16:12:00", {"--budik", "22:00", "--opakovat", "denne"}, "7.1.2027 12:00:00",
         {"4.1.2027 22:00:00", "5.1.2027 22:00:00", "6.1.2027 22:00:00"}, "7.1.2027 22:00:00", "denne;22:00:00"},
        {"working days over a weekend", "8.1.2027 7:00:00", {"--budik", "6:30", "--opakovat", "pracovni-dny"},
         "12.1.2027 12:00:00", {"11.1.2027 6:30:00", "12.1.2027 6:30:00"}, "13.1.2027 6:30:00",
         "pracovni-dny;6:30:00"},
        {"a list of weekdays", "4.1.2027 10:00:00", {"--budik", "7:00", "--opakovat", "pa,po,st"},
         "11.1.2027 12:00:00", {"6.1.2027 7:00:00", "8.1.2027 7:00:00", "11.1.2027 7:00:00"}, "13.1.2027 7:00:00",
         "po,st,pa;7:00:00"},
        {"a month end", "30.1.2027 12:00:00", {"--budik", "23:30", "--opakovat", "denne"}, "2.2.2027 0:00:00",
         {"30.1.2027 23:30:00", "31.1.2027 23:30:00", "1.2.2027 23:30:00"}, "2.2.2027 23:30:00", "denne;23:30:00"},
        {"a year end", "30.12.2026 12:00:00", {"--budik", "23:59:59", "--opakovat", "denne"}, "1.1.2027 12:00:00",
         {"30.12.2026 23:59:59", "31.12.2026 23:59:59"}, "1.1.2027 23:59:59", "denne;23:59:59"},
        {"29 February", "27.2.2028 12:00:00", {"--budik", "8:00", "--opakovat", "denne"}, "1.3.2028 9:00:00",
         {"28.2.2028 8:00:00", "29.2.2028 8:00:00", "1.3.2028 8:00:00"}, "2.3.2028 8:00:00", "denne;8:00:00"},
        {"6:30 over the spring change", "27.3.2027 12:00:00", {"--budik", "6:30", "--opakovat", "denne"},
         "29.3.2027 12:00:00", {"28.3.2027 6:30:00", "29.3.2027 6:30:00"}, "30.3.2027 6:30:00", "denne;6:30:00",
         "28.3.2027 2:00:00", 1},
        {"2:30 on the spring change comes at the first instant after it", "27.3.2027 12:00:00",
         {"--budik", "2:30", "--opakovat", "denne"}, "29.3.2027 12:00:00",
         {"28.3.2027 3:00:00", "29.3.2027 2:30:00"}, "30.3.2027 2:30:00", "denne;2:30:00", "28.3.2027 2:00:00", 1},
        {"6:30 over the autumn change", "30.10.2027 12:00:00", {"--budik", "6:30", "--opakovat", "denne"},
         "1.11.2027 12:00:00", {"31.10.2027 6:30:00", "1.11.2027 6:30:00"}, "2.11.2027 6:30:00", "denne;6:30:00",
         "31.10.2027 3:00:00", -1},
        {"2:30 on the autumn change comes once", "30.10.2027 12:00:00", {"--budik", "2:30", "--opakovat", "denne"},
         "1.11.2027 12:00:00", {"31.10.2027 2:30:00", "1.11.2027 2:30:00"}, "2.11.2027 2:30:00", "denne;2:30:00",
         "31.10.2027 3:00:00", -1},
        {"a power action that repeats", "4.1.2027 16:12:00",
         {"--budik", "22:00", "--akce", "vypnout", "--opakovat", "denne"}, "6.1.2027 12:00:00",
         {"4.1.2027 22:00:00", "5.1.2027 22:00:00"}, "6.1.2027 22:00:00", "denne;22:00:00", nullptr, 0, Then::Restart},
        {"a restore after missed days", "4.1.2027 16:12:00", {"--budik", "22:00", "--opakovat", "denne"},
         "7.1.2027 12:00:00", {"6.1.2027 22:00:00"}, "7.1.2027 22:00:00", "denne;22:00:00", nullptr, 0,
         Then::Nothing, "4.1.2027 20:00:00", "6.1.2027 12:00:00",
         "Alarmy na 4.1.2027 22:00 a 5.1.2027 22:00 (Upozornění) byly zmeškány, protože Tavenor v tu dobu neběžel. "
         "Příště přijde 6.1.2027 22:00."},
        {"Aktivovat ends a repeat", "4.1.2027 16:12:00", {"--budik", "22:00", "--opakovat", "denne"},
         "7.1.2027 12:00:00", {"4.1.2027 22:00:00", "4.1.2027 23:00:00"}, nullptr, "", nullptr, 0, Then::Aktivovat},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(HivePath());
        SetClock(At(row.start));
        KeepSavedColour();
        Start();
        const std::size_t armed = platform.scripts.announced.size();
        const ScriptRun run = Run(row.arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        if (row.jumpAt)
            platform.loop.At(std::chrono::milliseconds(std::llround((At(row.jumpAt) - Now()) * 86400000)),
                             [this, &row] { platform.loop.JumpClock(std::chrono::hours(row.jumpHours)); });
        bool thenDone = false;
        std::optional<std::size_t> armedAgain;
        bool offDone = row.offFrom == nullptr;
        while (Now() < At(row.until)) {
            if (!offDone && Now() >= At(row.offFrom)) {
                // The program ends without its close (a crash, a lost session) and is started again
                // days later.
                Stop();
                SetClock(At(row.offUntil));
                const std::size_t noticesBefore = platform.notices.Notices().size();
                Start();
                offDone = true;
                ASSERT_EQ(platform.notices.Notices().size(), noticesBefore + 1) << "the start tells what was missed";
                EXPECT_EQ(platform.notices.Notices().back().notice.body, row.told);
                EXPECT_EQ(platform.notices.Notices().back().notice.actionLabel, "");
            }
            Advance(30min);
            CloseNoticeIfShown();
            if (!Running())
                Restart(); // the power action closed the program; the user starts it again
            if (!thenDone && Came(armed, armedAgain).size() == 1) {
                thenDone = true;
                if (row.then == Then::Restart)
                    Restart();
                if (row.then == Then::Aktivovat) {
                    // A budík an hour from now, armed in the window: a single one.
                    Main().Obnovit1.UserClick();
                    AlarmEntry entry;
                    entry.mode = amClock;
                    const sysutils::TimeOfDay time = sysutils::DecodeTime(Now() + sysutils::OneHour);
                    entry.hours = std::to_string(time.hour);
                    entry.minutes = "00";
                    entry.warn = false;
                    FillAndActivate(Main(), entry);
                    armedAgain = platform.scripts.announced.size() - 1;
                    ASSERT_TRUE(Main().Record().Armed);
                    ASSERT_FALSE(Main().Record().Repeat.Repeats()) << "Aktivovat arms a single alarm";
                }
            }
        }
        EXPECT_EQ(Came(armed, armedAgain), row.came);
        os::TRegistry& hive = Hive();
        // What each row saw, for the reader of the test's output.
        std::cout << "  " << row.name << ": came";
        for (const std::string& at : Came(armed, armedAgain))
            std::cout << " " << at << ";";
        std::cout << " kept " << (hive.ReadBool("Alarm") ? DateTimeToStr(hive.ReadFloat("Kdy")) : "nothing") << " "
                  << hive.ReadString("Opakovat") << "\n";
        if (row.storedAt) {
            EXPECT_TRUE(hive.ReadBool("Alarm"));
            EXPECT_EQ(DateTimeToStr(hive.ReadFloat("Kdy")), row.storedAt);
            const std::string repeat = hive.ReadString("Opakovat");
            EXPECT_EQ(repeat.substr(0, repeat.rfind(';')), row.storedRepeat);
        } else {
            EXPECT_FALSE(hive.ReadBool("Alarm"));
        }
        Stop();
        platform.power.requests.clear();
    }
}

// --zrusit and the tray's "Zrušit alarm" end a repeat: nothing comes again, and the saved alarm is
// off.
TEST_F(RepeatTest, TheCancelsEndARepeat)
{
    KeepSavedColour();
    SetClock(At("4.1.2027 16:12:00"));
    Start();
    for (const bool fromTray : {false, true}) {
        SCOPED_TRACE(fromTray ? "Zrušit alarm" : "--zrusit");
        ASSERT_EQ(Run({"--budik", "22:00", "--opakovat", "denne"}).status, 0);
        ASSERT_TRUE(Main().Record().Repeat.Repeats());
        if (fromTray) {
            ExpectBox("Zrušení alarmu", "Opravdu chcete zrušit alarm?", 0x24, 6);
            ExpectBox("Zrušení alarmu", "Alarm byl zrušen.", 0x40);
            Main().Zruitalarm1.UserClick();
        } else {
            EXPECT_EQ(Run({"--zrusit"}).out, "Alarm byl zrušen.\n");
        }
        EXPECT_FALSE(Main().Record().Armed);
        EXPECT_FALSE(Main().Record().Repeat.Repeats());
        EXPECT_FALSE(Hive().ReadBool("Alarm"));
        EXPECT_EQ(Run({"--stav"}).out, "Žádný alarm není nastaven.\n");
        const std::size_t announced = platform.scripts.announced.size();
        Advance(30h);
        EXPECT_EQ(platform.scripts.announced.size(), announced) << "nothing came";
        EXPECT_FALSE(Form3->Visible());
    }
}

// A budík that came while the program did not run is not run late, and the next start says so
// (a single one stays off); where the program has no notices, a box says it.
TEST_F(RepeatTest, AMissedBudikIsToldAtTheNextStart)
{
    struct Row {
        const char* name;
        int kind;
        const char* message;
        bool notices;
        const char* told;
    };
    const Row rows[] = {
        {"a power-off", atPowerOff, "", true,
         "Alarm na 4.1.2027 16:40 (Vypnutí počítače) byl zmeškán, protože Tavenor v tu dobu neběžel."},
        {"a message", atNotice, "Vstávat", true,
         "Alarm na 4.1.2027 16:40 (Upozornění) byl zmeškán, protože Tavenor v tu dobu neběžel. Zpráva: Vstávat"},
        {"without notices, a box", atRestart, "", false,
         "Alarm na 4.1.2027 16:40 (Restart počítače) byl zmeškán, protože Tavenor v tu dobu neběžel."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BeginHiveAgain();
        KeepSavedColour();
        SetClock(At("4.1.2027 18:00:00"));
        SaveAlarm(At("4.1.2027 16:40:00"), row.message, 0, false, row.kind);
        const std::size_t noticesBefore = platform.notices.Notices().size();
        platform.notices.reachable = row.notices;
        if (!row.notices)
            ExpectBox("Zmeškaný alarm", row.told, 0x40);
        Start();
        platform.notices.reachable = true;
        EXPECT_FALSE(Main().Record().Armed) << "never run late";
        EXPECT_TRUE(platform.power.requests.empty());
        if (row.notices) {
            ASSERT_EQ(platform.notices.Notices().size(), noticesBefore + 1);
            EXPECT_EQ(platform.notices.Notices().back().notice.body, row.told);
        } else {
            EXPECT_EQ(platform.notices.Notices().size(), noticesBefore);
        }
        Stop();
    }
}

} // namespace
} // namespace tavenor::testing
