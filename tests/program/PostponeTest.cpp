// Postponing the armed alarm from the command line and from the warning's desktop notice: a
// minutka counts on, a budík moves its instant; the warning comes again where its lead still
// fits; an open warning closes; the tray hint counts to the new instant; a postpone with nothing
// armed, or past a year, is refused and changes nothing.

#include <gmock/gmock.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "SavedStateSupport.h"
#include "app/CommandLine.h"
#include "app/ScriptClient.h"
#include "app/ScriptRequest.h"

namespace tavenor::testing {
namespace {

using sysutils::TDateTime;

class PostponeTest : public SavedStateTest {
protected:
    ScriptRun Run(const std::vector<std::string>& arguments)
    {
        const CommandLine line = ParseCommandLine(arguments);
        EXPECT_EQ(line.kind, CommandLine::Kind::Request) << line.text;
        return RunScriptRequest(line.verb, line.request, platform.scripts);
    }
    // Whole seconds from `from` to `to`.
    static long Seconds(TDateTime from, TDateTime to) { return std::lround((to - from) * 86400); }
};

// Each row arms at 21:40:00 and postpones once, at `postponeAt` seconds after the arming; the
// instants are seconds after the arming.
TEST_F(PostponeTest, TheAlarmMovesAndItsWarningComesAgainWhereItFits)
{
    enum class Via { CommandLine, Notice };
    struct Row {
        const char* name;
        std::vector<std::string> arming; // empty: nothing armed
        long postponeAt;
        Via via;
        const char* by; // --odlozit's value
        int status;
        const char* err;
        const char* hintAfter; // the tray hint a second after the postpone
        std::vector<long> warned;
        std::vector<long> came;
        bool warningOpenAtPostpone = false;
    };
    const char* const nothing = "tavenor: Žádný alarm není nastaven, není co odložit.\n";
    const Row rows[] = {
        {"a minutka without a warning counts on", {"--minutka", "20m"}, 120, Via::CommandLine, "5m", 0, "",
         "0:22:59", {}, {1500}},
        {"a minutka whose warning is still to come", {"--minutka", "20m", "--upozornit", "3m"}, 120, Via::CommandLine,
         "5m", 0, "", "0:22:59", {1320}, {1500}},
        {"a budík moves its instant", {"--budik", "22:00", "--upozornit", "3m"}, 120, Via::CommandLine, "0:05:00", 0,
         "", "0:22:59", {1320}, {1500}},
        {"a minutka postponed from its open warning", {"--minutka", "20m", "--upozornit", "3m"}, 1080,
         Via::CommandLine, "10m", 0, "", "0:11:59", {1020, 1620}, {1800}, true},
        {"a budík postponed from its open warning warns again", {"--budik", "22:00", "--upozornit", "10m"}, 720,
         Via::CommandLine, "30m", 0, "", "0:37:59", {600, 2400}, {3000}, true},
        {"the notice's action, where the lead still fits", {"--budik", "22:00", "--upozornit", "2m"}, 1090,
         Via::Notice, "", 0, "", "0:06:49", {1080, 1380}, {1500}, true},
        {"the notice's action, where the lead no longer fits", {"--budik", "22:00", "--upozornit", "10m"}, 960,
         Via::Notice, "", 0, "", "0:08:59", {600}, {1500}, true},
        {"a power alarm's notice", {"--budik", "22:00", "--akce", "uspat", "--upozornit", "1m"}, 1150, Via::Notice,
         "", 0, "", "0:05:49", {1140, 1440}, {1500}, true},
        {"nothing armed", {}, 120, Via::CommandLine, "5m", 1, nothing, "Tavenor 1.0 CZ", {}, {}},
        {"past a year", {"--budik", "22:00"}, 120, Via::CommandLine, "365d", 1,
         "tavenor: Alarm lze odložit nejvýše na dobu za rok.\n", "0:17:59", {}, {1200}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(HivePath());
        SetClock(sysutils::StrToDate("4.1.2027") + sysutils::StrToTime("21:40:00"));
        KeepSavedColour();
        Start();
        const TDateTime armedAt = Now();
        const std::size_t noticesBefore = platform.notices.Notices().size();
        const std::size_t announcedBefore = platform.scripts.announced.size();
        if (!row.arming.empty()) {
            ASSERT_EQ(Run(row.arming).status, 0);
        }

        ScriptRun postponed;
        bool warningOpen = false;
        std::string hint;
        platform.loop.At(std::chrono::seconds(row.postponeAt), [&] {
            warningOpen = Form2->Visible();
            if (row.via == Via::Notice)
                ASSERT_TRUE(platform.notices.ChooseSecondActionOfLast()) << "the notice offers the postpone";
            else
                postponed = Run({"--odlozit", row.by});
            EXPECT_FALSE(Form2->Visible() && row.status == 0) << "the open warning closes";
        });
        platform.loop.At(std::chrono::seconds(row.postponeAt + 1), [&] { hint = Main().ikona.Hint(); });
        Advance(std::chrono::hours(1));

        EXPECT_EQ(warningOpen, row.warningOpenAtPostpone);
        if (row.via == Via::CommandLine) {
            EXPECT_EQ(postponed.status, row.status);
            EXPECT_EQ(postponed.err, row.err);
            if (row.status == 0) {
                EXPECT_EQ(postponed.out.rfind("Alarm je odložen.\nAlarm: ", 0), 0u) << postponed.out;
            }
        }
        EXPECT_EQ(hint, row.hintAfter) << "the tray hint counts to the new instant";
        std::vector<long> warned;
        for (std::size_t i = noticesBefore; i < platform.notices.Notices().size(); ++i) {
            const auto& shown = platform.notices.Notices()[i];
            warned.push_back(Seconds(armedAt, shown.shownAt));
            EXPECT_EQ(shown.notice.secondActionLabel, "Odložit o 5 minut");
        }
        EXPECT_EQ(warned, row.warned) << "the warnings' notices";
        // What came: the announcements that leave nothing armed.
        std::vector<long> came;
        for (std::size_t i = announcedBefore; i < platform.scripts.announced.size(); ++i)
            if (!StatusArmed(platform.scripts.announced[i]))
                came.push_back(Seconds(armedAt, platform.scripts.announcedAt[i]));
        EXPECT_EQ(came, row.came);
        // What each row saw, for the reader of the test's output.
        std::cout << "  " << row.name << ": postponed at +" << row.postponeAt << " s (exit " << postponed.status
                  << "), warned at";
        for (const long at : warned)
            std::cout << " +" << at;
        std::cout << " s, came at";
        for (const long at : came)
            std::cout << " +" << at;
        std::cout << " s, hint " << hint << "\n";
        if (Form3->Visible())
            Form3->BitBtn1.UserClick();
        Stop();
        platform.power.requests.clear();
    }
}

// The saved budík keeps the postponed instant, and the wake follows it.
TEST_F(PostponeTest, TheSavedAlarmAndTheWakeFollow)
{
    SetClock(sysutils::StrToDate("4.1.2027") + sysutils::StrToTime("21:40:00"));
    KeepSavedColour();
    Start();
    ASSERT_EQ(Run({"--budik", "22:00", "--akce", "vypnout"}).status, 0);
    ASSERT_EQ(Run({"--odlozit", "1h"}).status, 0);
    EXPECT_EQ(sysutils::DateTimeToStr(Hive().ReadFloat("Kdy")), "4.1.2027 23:00:00");
    ASSERT_FALSE(platform.wakeTimer.calls.empty());
    EXPECT_EQ(platform.wakeTimer.calls.back(), "Set(4.1.2027 23:00:00)");
    EXPECT_EQ(platform.sleepInhibitor.calls.back(),
              "Hold(Vypnutí počítače dne 4.1.2027 v 23:00:00: do té doby počítač neusne.)");
    const ScriptRun status = Run({"--stav"});
    EXPECT_THAT(status.out, ::testing::HasSubstr("Kdy: 4.1.2027 23:00:00\n"));
}

} // namespace
} // namespace tavenor::testing
