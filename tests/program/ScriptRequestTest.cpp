// Requests from the command line, carried to the headless program as the session bus carries
// them: what each command line arms, or the reason arming gives back instead of a box; the
// cancel without its question; the status; and a start that finds no copy running.

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "AlarmEntry.h"
#include "app/CommandLine.h"
#include "app/ScriptClient.h"
#include "app/ScriptRequest.h"
#include "platform/os/Files.h"
#include "platform/os/HiveStore.h"
#include "platform/os/Utf8Path.h"
#include "store/MirrorFailure.h"
#include "platform/sysutils/Conversions.h"
#include "platform/vcl/MessageBox.h"
#include "support/ProgramFixture.h"

namespace tavenor::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using sysutils::OneHour;
using sysutils::OneSecond;

// Reasons that arming gives back, compared in full after the "tavenor: " prefix and before the
// closing newline, so a changed letter or accent in the program's text fails these tests.
constexpr const char* BadTime = "Špatně zadaný čas alarmu!";
constexpr const char* BadDate = "Špatně zadané datum alarmu!";
constexpr const char* BadLead = "Špatně zadaný čas upozornění na alarm!";
// Differs from BadLead by a single word but stands for another check: a warning longer than the
// timer itself, such as 5m before the end of a 1m timer.
constexpr const char* LongLead = "Špatně nastavený čas upozornění na alarm!";

// Sets the clock but leaves the program stopped. Each test calls Start() itself, which lets one of
// them send requests while no copy runs.
class ScriptRequestTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        SetClock(Tuesday());
    }
    // Tuesday 22.12.2026 10:00:00.
    static sysutils::TDateTime Tuesday() { return sysutils::StrToDate("22.12.2026") + 10 * OneHour; }

    // A later start of the program with these arguments, as main() runs it.
    ScriptRun Run(const std::vector<std::string>& arguments)
    {
        // The real parser and the real client both take part, so a test covers the whole way from
        // the arguments to the printed answer and exit status.
        const CommandLine line = ParseCommandLine(arguments);
        // An ASSERT cannot stand here because the function returns a value. A command line that
        // does not parse as a request is recorded as a failure with the parser's text, and the run
        // goes on.
        EXPECT_EQ(line.kind, CommandLine::Kind::Request) << line.text;
        return RunScriptRequest(line.verb, line.request, platform.scripts);
    }
    double SecondsAhead(sysutils::TDateTime at) { return std::round((at - Now()) / OneSecond); }
};

TEST_F(ScriptRequestTest, EachCommandLineArmsWhatItSays)
{
    struct Row {
        std::vector<std::string> arguments;
        bool atSetTime;
        double secondsAhead; // a timer's duration
        const char* at;      // an alarm clock's instant
        std::int32_t kind;
        const char* message;
        double leadSeconds; // -1: no warning to come
        const char* alarmSound = "";
        const char* warningSound = "";
    };
    const Row rows[] = {
        {{"--minutka", "0:05", "--zprava", "Ahoj"}, false, 5, "", atNotice, "Ahoj", -1},
        {{"--minutka", "90m", "--akce", "vypnout", "--upozornit", "5m"}, false, 5400, "", atPowerOff, "", 300},
        {{"--minutka", "1:02:03", "--akce", "odhlasit"}, false, 3723, "", atLogOff, "", -1},
        {{"--minutka", "45s", "--akce", "uspat", "--upozornit", "30s"}, false, 45, "", atStandby, "", 30},
        {{"--minutka", "23h", "--akce", "hybernovat", "--upozornit", "2h"}, false, 23 * 3600, "", atHibernate, "", 7200},
        {{"--minutka", "3600s", "--akce", "restartovat", "--upozornit", "10"}, false, 3600, "", atRestart, "", 600},
        {{"--budik", "10:30"}, true, 0, "22.12.2026 10:30:00", atNotice, "", -1},
        {{"--budik", "7:00:15", "--datum", "1.1.2027", "--zprava", "Nový rok"}, true, 0, "1.1.2027 7:00:15", atNotice,
         "Nový rok", -1},
        {{"--budik", "10:00", "--datum", "29.2.2028"}, true, 0, "29.2.2028 10:00:00", atNotice, "", -1},
        {{"--minutka", "5m", "--zvuk", "/zvuky/a.mp3", "--zvuk-upozorneni", "/zvuky/b.wav"}, false, 300, "", atNotice,
         "", -1, "/zvuky/a.mp3", "/zvuky/b.wav"},
    };
    Start();
    for (const Row& row : rows) {
        std::string shown;
        for (const std::string& argument : row.arguments)
            shown += argument + " ";
        SCOPED_TRACE(shown);
        if (!Main().Visible())
            Main().Obnovit1.UserClick();
        const sysutils::TDateTime armedAt = Now();
        const ScriptRun run = Run(row.arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind("Alarm je nastaven.\nAlarm: ", 0), 0u) << run.out;
        if (!*row.alarmSound) {
            EXPECT_EQ(run.err, "");
        }
        const AlarmRecord& r = Main().Record();
        EXPECT_TRUE(r.Armed);
        EXPECT_EQ(r.AtSetTime, row.atSetTime);
        if (row.atSetTime)
            EXPECT_EQ(sysutils::DateTimeToStr(r.AlarmAt), row.at);
        else
            EXPECT_EQ(std::round((r.AlarmAt - armedAt) / OneSecond), row.secondsAhead);
        EXPECT_EQ(r.Kind, row.kind);
        EXPECT_EQ(r.AlarmMessage, row.message);
        EXPECT_EQ(r.WarningPending, row.leadSeconds >= 0);
        EXPECT_EQ(std::round(r.WarningLead / OneSecond), std::max(row.leadSeconds, 0.0));
        // Sent as absolute paths ("/zvuky" is one on Linux, and becomes one on a drive on Windows).
        EXPECT_EQ(r.AlarmSound, *row.alarmSound ? os::AbsolutePath(row.alarmSound) : "");
        EXPECT_EQ(r.WarningSound, *row.warningSound ? os::AbsolutePath(row.warningSound) : "");
        EXPECT_FALSE(Main().Visible()) << "arming hides the window to the tray";
        EXPECT_TRUE(Main().Zruitalarm1.Visible());
        EXPECT_EQ(Main().Obnovit1.Caption(), "Obnovit");
        EXPECT_EQ(Main().Tag(), 0) << "not cancelled";
        Advance(1s);
    }
}

// After a request has armed an alarm, the window's fields hold it as if typed: "Obnovit" shows
// what is armed, and "Aktivovat" then arms the same alarm again.
TEST_F(ScriptRequestTest, TheWindowsFieldsShowWhatARequestArmed)
{
    Start();
    const std::string sound = os::AbsolutePath(MakeSoundFile("zvuk.wav"));
    struct Row {
        std::vector<std::string> arguments;
        int mode;
        const char *hours, *minutes, *seconds, *day, *month, *year;
        int kind;
        const char* message;
        bool warn;
        const char* lead;
        int leadUnit;
    };
    const Row rows[] = {
        // A minutka leaves the date fields as they were: the day of the first show.
        {{"--minutka", "90m", "--zprava", "Čaj", "--upozornit", "30s", "--zvuk", sound}, amTimer, "1", "30", "00",
         "22", "12", "2026", atNotice, "Čaj", true, "30", luSeconds},
        {{"--budik", "7:00:15", "--datum", "1.1.2027", "--akce", "vypnout", "--upozornit", "2h"}, amClock, "7", "00",
         "15", "1", "1", "2027", atPowerOff, "", true, "2", luHours},
        // Without a warning the lead's field keeps what it held.
        {{"--budik", "11:45", "--zprava", "Oběd"}, amClock, "11", "45", "00", "22", "12", "2026", atNotice, "Oběd",
         false, "2", luHours},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments[1]);
        ASSERT_EQ(Run(row.arguments).status, 0);
        const AlarmRecord armed = Main().Record();
        Main().Obnovit1.UserClick();
        EXPECT_EQ(Main().ComboBox1.ItemIndex(), row.mode);
        EXPECT_EQ(Main().Edit1.Text() + ":" + Main().Edit2.Text() + ":" + Main().Edit3.Text(),
                  std::string(row.hours) + ":" + row.minutes + ":" + row.seconds);
        EXPECT_EQ(Main().Edit4.Text() + "." + Main().Edit5.Text() + "." + Main().Edit6.Text(),
                  std::string(row.day) + "." + row.month + "." + row.year);
        EXPECT_EQ(Main().Edit4.Enabled(), row.mode == amClock);
        EXPECT_EQ(Main().ComboBox2.ItemIndex(), row.kind);
        EXPECT_EQ(Main().Edit7.Text(), row.message);
        EXPECT_EQ(Main().CheckBox2.Checked(), row.warn);
        EXPECT_EQ(Main().Edit8.Text(), row.lead);
        EXPECT_EQ(Main().ComboBox3.ItemIndex(), row.leadUnit);
        EXPECT_EQ(Main().CheckBox3.Checked(), !armed.AlarmSound.empty());
        EXPECT_EQ(Main().Edit9.Text(), armed.AlarmSound);

        Main().BitBtn1.UserClick(); // "Aktivovat"
        EXPECT_TRUE(Main().Record().Armed);
        EXPECT_NEAR(Main().Record().AlarmAt, armed.AlarmAt, 2 * OneSecond) << "the same alarm, armed again";
        EXPECT_EQ(Main().Record().Kind, armed.Kind);
        EXPECT_EQ(Main().Record().WarningLead, armed.WarningLead);
        EXPECT_EQ(Main().Record().AlarmSound, armed.AlarmSound);
        Advance(1s);
    }
}

// A sound file that does not exist or cannot be read is named in a warning, and the alarm is armed
// all the same, as "Aktivovat" arms it.
TEST_F(ScriptRequestTest, ASoundThatCannotPlayIsSaidAndTheArmingStands)
{
    Start();
    const std::string sound = os::AbsolutePath(MakeSoundFile("zvuk.wav"));
    const std::string missing = os::AbsolutePath(root + "/chybi.mp3");
    const std::string folder = os::AbsolutePath(root);
    struct Row {
        std::string option, path;
        std::string err;
    };
    const Row rows[] = {
        {"--zvuk", sound, ""},
        {"--zvuk", missing, "tavenor: varování: zvuk alarmu „" + missing + "“ neexistuje, nezazní.\n"},
        {"--zvuk-upozorneni", missing, "tavenor: varování: zvuk upozornění „" + missing + "“ neexistuje, nezazní.\n"},
        {"--zvuk", folder, "tavenor: varování: zvuk alarmu „" + folder + "“ nelze přečíst, nezazní.\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option + " " + row.path);
        const ScriptRun run = Run({"--minutka", "5m", row.option, row.path});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, row.err);
        EXPECT_EQ(run.out.rfind("Alarm je nastaven.\n", 0), 0u) << run.out;
        EXPECT_TRUE(Main().Record().Armed);
        EXPECT_EQ(row.option == "--zvuk" ? Main().Record().AlarmSound : Main().Record().WarningSound, row.path);
    }
}

// The checks of "Aktivovat" in their order and with their texts, each with the particular fault on
// a line of its own; no box opens (the scripted user fails the test on any box), the window stays
// as it was and nothing is armed.
TEST_F(ScriptRequestTest, ARefusalGivesArmingsReasonInsteadOfABox)
{
    struct Row {
        std::vector<std::string> arguments;
        const char* reason;
        const char* why;
        const char* at = nullptr; // the clock, where not Tuesday 10:00
    };
    const Row rows[] = {
        {{"--minutka", "25h"}, BadTime, "minutka trvá nejvýše 23:59:59"},
        {{"--minutka", "0:75"}, BadTime, "minutka trvá nejvýše 23:59:59"},
        {{"--budik", "24:00"}, BadTime, "hodina 24 neexistuje (0 až 23)"},
        {{"--budik", "25:00"}, BadTime, "hodina 25 neexistuje (0 až 23)"},
        {{"--budik", "10:60"}, BadTime, "minuta 60 neexistuje (0 až 59)"},
        {{"--budik", "10:30", "--datum", "31.4.2027"}, BadDate, "duben má jen 30 dní"},
        {{"--budik", "10:30", "--datum", "30.2.2028"}, BadDate, "únor má nejvýše 29 dní"},
        {{"--budik", "10:30", "--datum", "1.1.2101"}, BadDate, "rok 2101 je mimo rozsah 2004 až 2100"},
        {{"--budik", "10:30", "--datum", "1.13.2027"}, BadDate, "měsíc 13 neexistuje (1 až 12)"},
        {{"--budik", "10:30", "--datum", "29.2.2027"}, BadDate, "29.2.2027 neexistuje, rok 2027 není přestupný"},
        {{"--minutka", "5m", "--upozornit", "90m"}, BadLead, "upozornit lze nejvýše 59 minut předem"},
        {{"--minutka", "5h", "--upozornit", "24h"}, BadLead, "upozornit lze nejvýše 23 hodin předem"},
        {{"--minutka", "5m", "--upozornit", "60s"}, BadLead, "upozornit lze nejvýše 59 sekund předem"},
        {{"--budik", "9:59"}, BadTime, "9:59 dnes už bylo; zítra je --datum 23.12.2026"},
        {{"--budik", "16:00"}, BadTime, "16:00 dnes už bylo; zítra je --datum 5.1.2027", "4.1.2027 16:12:00"},
        {{"--budik", "10:00", "--datum", "21.12.2026"}, BadTime, "21.12.2026 10:00 už bylo"},
        {{"--budik", "6:30", "--datum", "1.1.2020"}, BadTime, "1.1.2020 6:30 už bylo"},
        {{"--budik", "10:01", "--upozornit", "5m"}, BadLead, "upozornění 0:05:00 předem by přišlo v 9:56, a to už bylo"},
        {{"--budik", "0:01", "--datum", "23.12.2026", "--upozornit", "23h"}, BadLead,
         "upozornění 23:00:00 předem by přišlo v 1:01, a to už bylo"},
        {{"--minutka", "1m", "--upozornit", "5m"}, LongLead, "upozornění 0:05:00 předem je delší než minutka 0:01:00"},
        {{"--minutka", "1:59:59", "--upozornit", "2h"}, LongLead,
         "upozornění 2:00:00 předem je delší než minutka 1:59:59"},
    };
    Start();
    for (const Row& row : rows) {
        std::string shown;
        for (const std::string& argument : row.arguments)
            shown += argument + " ";
        SCOPED_TRACE(shown);
        SetClock(row.at ? sysutils::StrToDate("4.1.2027") + sysutils::StrToTime("16:12:00") : Tuesday());
        const ScriptRun run = Run(row.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string("tavenor: ") + row.reason + "\n  " + row.why + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(Main().Record().Armed);
        EXPECT_TRUE(Main().Visible()) << "the window stays shown";
        EXPECT_FALSE(Main().Zruitalarm1.Visible());
    }
    EXPECT_TRUE(platform.user.ShownBoxes().empty()) << "no box in the window";
}

// A request is whole in itself: a refused one changes nothing of the armed alarm (the saved one
// included), and one without a warning arms without one, whatever lead "Aktivovat" used before.
TEST_F(ScriptRequestTest, ARequestNeitherLeavesNorTakesTracesOfOtherAttempts)
{
    KeepSavedColour(); // its first run ends without the close
    Start();
    ASSERT_EQ(Run({"--budik", "11:00", "--zprava", "Ahoj", "--upozornit", "2m"}).status, 0);
    ASSERT_EQ(platform.scripts.announced.size(), 1u) << "listeners hear of an arming once";
    EXPECT_EQ(std::get<std::string>(platform.scripts.announced.back().at("zprava")), "Ahoj");
    const AlarmRecord before = Main().Record();

    const ScriptRun refused = Run({"--budik", "9:00", "--zprava", "Jiná zpráva"});
    EXPECT_EQ(refused.err, std::string("tavenor: ") + BadTime + "\n  9:00 dnes už bylo; zítra je --datum 23.12.2026\n");
    EXPECT_EQ(platform.scripts.announced.size(), 1u) << "and of a refusal not at all";
    EXPECT_EQ(Main().Record().AlarmMessage, "Ahoj") << "the armed alarm keeps its message";
    EXPECT_EQ(Main().Record().NewAlarmAt, before.NewAlarmAt);
    EXPECT_EQ(Main().Record().AlarmAt, before.AlarmAt);
    EXPECT_TRUE(Main().Record().WarningPending);
    Restart();
    EXPECT_TRUE(Main().Record().Armed) << "the saved alarm clock is restored";
    EXPECT_EQ(Main().Record().AlarmMessage, "Ahoj") << "and was saved back as it was";
    EXPECT_EQ(Main().Record().AlarmAt, before.AlarmAt);

    // "Aktivovat" with a ten-minute warning, then a request without one.
    Main().Obnovit1.UserClick();
    AlarmEntry entry;
    entry.minutes = "30";
    entry.lead = "10";
    FillAndActivate(Main(), entry);
    ASSERT_TRUE(Main().Record().WarningPending);
    ASSERT_EQ(Run({"--minutka", "5m"}).status, 0) << "a five-minute timer is not refused for a ten-minute lead";
    EXPECT_FALSE(Main().Record().WarningPending);
    EXPECT_EQ(Main().Record().WarningLead, 0);
    Advance(5min + 1s);
    EXPECT_FALSE(Main().Record().Armed) << "it fired without a warning";
    EXPECT_TRUE(Form3->Visible());
}

// With nothing armed, --stav exits with 1 and --zrusit with 0, though both print the same sentence
// to standard output. A script can thus test for an alarm by the status, and can cancel without
// first asking whether there is one.
TEST_F(ScriptRequestTest, StatusAndCancelWithoutTheQuestion)
{
    Start();
    ScriptRun status = Run({"--stav"});
    EXPECT_EQ(status.status, 1);
    EXPECT_EQ(status.out, "Žádný alarm není nastaven.\n");

    const ScriptRun armed = Run({"--minutka", "90m", "--akce", "vypnout", "--upozornit", "5m", "--zprava", "Konec",
                                 "--zvuk", "/zvuky/a.mp3"});
    // The same block follows an arming and answers --stav; only the remaining time changes. Ninety
    // minutes from 10:00:00 is 11:30:00, and after 30 seconds 1:30:00 has become 1:29:30.
    const auto lines = [](const char* left) {
        return std::string("Alarm: Za určitou dobu (minutka)\n"
                           "Akce: Vypnutí počítače\n"
                           "Kdy: 22.12.2026 11:30:00\n"
                           "Zbývá: ") +
               left +
               "\n"
               "Zpráva: Konec\n"
               "Upozornění: 0:05:00 předem\n"
               "Zvuk alarmu: " + os::AbsolutePath("/zvuky/a.mp3") + "\n";
    };
    EXPECT_EQ(armed.out, "Alarm je nastaven.\n" + lines("1:30:00"));
    Advance(30s);
    status = Run({"--stav"});
    EXPECT_EQ(status.status, 0);
    EXPECT_EQ(status.out, lines("1:29:30"));

    // The arming above was announced as well, so the cancel is counted from here rather than from
    // zero.
    const std::size_t heardBefore = platform.scripts.announced.size();
    const ScriptRun cancelled = Run({"--zrusit"});
    EXPECT_EQ(cancelled.status, 0);
    EXPECT_EQ(cancelled.out, "Alarm byl zrušen.\n");
    EXPECT_FALSE(Main().Record().Armed);
    EXPECT_FALSE(Main().Zruitalarm1.Visible());
    ASSERT_EQ(platform.scripts.announced.size(), heardBefore + 1) << "listeners hear of the cancel";
    EXPECT_FALSE(StatusArmed(platform.scripts.announced.back()));

    const ScriptRun again = Run({"--zrusit"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "Žádný alarm není nastaven.\n");
    EXPECT_TRUE(platform.user.ShownBoxes().empty()) << "neither the question nor the box of the tray's cancel";

    // An alarm cancelled in its warning stays in the record but can no longer fire.
    ASSERT_EQ(Run({"--budik", "12:00:00"}).status, 0);
    // The clock stands at 10:00:30 after the earlier advance, hence 1:59:30 left until noon.
    EXPECT_EQ(Run({"--stav"}).out.rfind("Alarm: V určitou dobu (budík)\nAkce: Upozornění\nKdy: 22.12.2026 12:00:00\n"
                                        "Zbývá: 1:59:30\n",
                                        0),
              0u);
    // Puts the window into the cancelled state by hand, without opening a warning. Armed alone
    // does not decide the answer: with the tag at 1, both the status and the cancel must report
    // that no alarm is set.
    Main().SetTag(1);
    EXPECT_EQ(Run({"--stav"}).status, 1);
    EXPECT_EQ(Run({"--zrusit"}).out, "Žádný alarm není nastaven.\n");
}

// Requests come while the warning waits in its dialog, inside a tick: a cancel closes it as the
// tray's cancel does, and a new alarm closes the warning of the one it replaces.
TEST_F(ScriptRequestTest, ARequestWhileTheWarningIsOpenClosesIt)
{
    Start();
    for (const std::vector<std::string>& request : {std::vector<std::string>{"--zrusit"},
                                                   std::vector<std::string>{"--minutka", "5m", "--zprava", "Nový"}}) {
        SCOPED_TRACE(request.front());
        // Due after 20 seconds with a 10-second lead, so the warning opens at second 10 and the
        // request at second 11 finds it waiting.
        ASSERT_EQ(Run({"--minutka", "0:20", "--upozornit", "10s", "--zprava", "Starý"}).status, 0);
        bool wasOpen = false;
        ScriptRun answered;
        // Must be scheduled before the clock advances, because the advance does not return while
        // the dialog waits. The callback runs inside that advance, so the locals it captures by
        // reference are still alive. Its results are kept and checked afterwards.
        platform.loop.At(11s, [&] {
            wasOpen = Form2->Visible() && Form2->InModalWait();
            answered = Run(request);
        });
        Advance(12s);
        EXPECT_TRUE(wasOpen) << "the request came while the warning waited";
        EXPECT_EQ(answered.status, 0) << answered.err;
        EXPECT_FALSE(Form2->Visible());
        EXPECT_FALSE(Form2->InModalWait()) << "the wait of the tick that opened it has ended";
        // Brings the total to 22 seconds, past the old alarm's due time at 20 but far short of the
        // new five-minute timer.
        Advance(10s);
        EXPECT_FALSE(Form3->Visible()) << "the old alarm never fires";
        // The replacing timer is still armed at this point, so it is checked and then cancelled to
        // leave nothing running.
        if (request.front() == "--minutka") {
            EXPECT_TRUE(Main().Record().Armed);
            EXPECT_EQ(Main().Record().AlarmMessage, "Nový");
            ASSERT_EQ(Run({"--zrusit"}).status, 0);
        }
    }
}

// A budík whose store fails: the caller hears at once that it is armed and not saved, and the
// box that says so to the user comes after the answer, from the loop.
TEST_F(ScriptRequestTest, AnArmingThatCannotBeSavedIsAnsweredBeforeItsBox)
{
    Start();
    const MirrorFailure notSaved{os::StoreError::Other, true, false};
    os::SetHiveFaultForTesting(os::HiveFault{os::HiveFaultStep::Rename, 1});
    const ScriptRun run = Run({"--budik", "12:00", "--akce", "vypnout"});
    EXPECT_EQ(run.status, 0) << "the arming stands";
    EXPECT_TRUE(platform.user.ShownBoxes().empty()) << "no box opened inside the request";
    EXPECT_EQ(run.out.rfind("Alarm je nastaven.\nAlarm: V určitou dobu (budík)\n", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "tavenor: " + MirrorFailureSummary(notSaved) + "\n");
    EXPECT_TRUE(Main().Record().Armed);

    ExpectBox("Tavenor", MirrorFailureText(notSaved), vcl::MB_ICONWARNING);
    Advance(1s);
    EXPECT_TRUE(platform.user.AllBoxesShown()) << "the box comes after the answer, from the loop";

    // The box is told once until a store succeeds; the answer says it at every request.
    os::SetHiveFaultForTesting(os::HiveFault{os::HiveFaultStep::Rename, 1});
    const ScriptRun again = Run({"--budik", "12:30"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "tavenor: " + MirrorFailureSummary(notSaved) + "\n");
    Advance(1s);
    EXPECT_EQ(Run({"--budik", "13:00"}).err, "") << "a store that succeeds says nothing";
}

// While a box waits for the user (the tray's cancel question, the warning's), a request is not
// carried out inside it: the caller is told the program waits for the user, and asks again. So a
// "Ano" always answers for the alarm it was asked about.
TEST_F(ScriptRequestTest, NoRequestIsCarriedOutWhileABoxWaitsForTheUser)
{
    Start();
    const auto heldRequest = [this](ScriptRun& answered) {
        headless::ExpectedBox question;
        question.caption = CancelCaption;
        question.text = CancelQuestion;
        question.flags = vcl::MB_ICONQUESTION | vcl::MB_YESNO;
        question.answer = vcl::IDYES;
        question.whileOpen = [this, &answered] {
            answered = Run({"--minutka", "30m", "--zprava", "Nový"});
            EXPECT_EQ(Run({"--stav"}).status, 0) << "a status changes nothing, and is answered inside the box";
        };
        platform.user.ExpectBox(std::move(question));
    };
    const std::string held = "tavenor: program čeká, až uživatel odpoví v otevřeném okně; požadavek nebyl proveden.\n";

    // The tray's question.
    ASSERT_EQ(Run({"--minutka", "10m", "--zprava", "Starý"}).status, 0);
    ScriptRun answered;
    heldRequest(answered);
    ExpectBox(CancelCaption, "Alarm byl zrušen.", vcl::MB_ICONINFORMATION);
    Main().Zruitalarm1.UserClick();
    EXPECT_EQ(answered.status, 1);
    EXPECT_EQ(answered.err, held);
    EXPECT_FALSE(Main().Record().Armed) << "Ano cancelled the alarm it asked about, and no other came";
    EXPECT_EQ(Main().Record().AlarmMessage, "Starý");
    EXPECT_EQ(Run({"--minutka", "30m", "--zprava", "Nový"}).status, 0) << "once the box has closed, requests go through";
    ASSERT_EQ(Run({"--zrusit"}).status, 0);

    // The warning's question.
    ASSERT_EQ(Run({"--minutka", "0:20", "--upozornit", "10s", "--zprava", "Varovaný"}).status, 0);
    heldRequest(answered);
    platform.loop.At(11s, [] { Form2->BitBtn2.UserClick(); });
    Advance(12s);
    EXPECT_EQ(answered.err, held);
    EXPECT_FALSE(Form2->Visible());
    EXPECT_EQ(Main().Tag(), 1) << "the warned alarm is cancelled";
    EXPECT_EQ(Main().Record().AlarmMessage, "Varovaný");
    Advance(10s);
    EXPECT_FALSE(Form3->Visible()) << "and never fires";
}

TEST_F(ScriptRequestTest, WithNoCopyRunningOnlyAnArmingStartsTheProgram)
{
    platform.scripts.startProgram = [this](std::string&) {
        Start();
        return true;
    };
    const ScriptRun status = Run({"--stav"});
    EXPECT_EQ(status.status, 1);
    EXPECT_EQ(status.out, "Žádný alarm není nastaven.\n");
    const ScriptRun cancel = Run({"--zrusit"});
    EXPECT_EQ(cancel.status, 0);
    EXPECT_EQ(cancel.out, "Žádný alarm není nastaven.\n");
    EXPECT_EQ(platform.scripts.startsAsked, 0) << "a status or a cancel starts nothing";

    // A sound named relative to the folder the command runs in.
    const std::string sound = os::AbsolutePath(MakeSoundFile("zvuk.wav"));
    const std::filesystem::path folder = std::filesystem::current_path();
    std::filesystem::current_path(os::PathFromUtf8(root));
    const ScriptRun armed = Run({"--minutka", "0:05", "--zprava", "Ahoj", "--zvuk", "zvuk.wav"});
    std::filesystem::current_path(folder);
    EXPECT_EQ(platform.scripts.startsAsked, 1);
    EXPECT_EQ(armed.status, 0) << armed.err;
    ASSERT_TRUE(Running());
    EXPECT_TRUE(Main().Record().Armed);
    EXPECT_FALSE(Main().Visible());
    const std::string& sent = Main().Record().AlarmSound;
    EXPECT_TRUE(os::PathFromUtf8(sent).is_absolute()) << "the copy has a folder of its own: " << sent;
    EXPECT_TRUE(std::filesystem::equivalent(os::PathFromUtf8(sent), os::PathFromUtf8(sound))) << sent;
    Advance(6s);
    EXPECT_TRUE(Form3->Visible());
    EXPECT_EQ(Form3->Memo1.Text(), "Ahoj");

    Stop();
    platform.scripts.startProgram = [](std::string& failure) {
        failure = "program se nepodařilo spustit.";
        return false;
    };
    const ScriptRun failed = Run({"--minutka", "5m"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "tavenor: program se nepodařilo spustit.\n");
}

// A copy started for a request that it refused ends again, as its close box ends it, so that no
// window stays open for nothing; one that restored a saved alarm of its own stays.
TEST_F(ScriptRequestTest, ACopyStartedForARefusedRequestEndsAgain)
{
    KeepSavedColour();
    platform.scripts.startProgram = [this](std::string&) {
        Start();
        return true;
    };
    platform.scripts.endProgram = [this] { Main().UserCloseBox(); };
    const ScriptRun refused = Run({"--budik", "9:00"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.rfind("tavenor: Špatně zadaný čas alarmu!\n", 0), 0u) << refused.err;
    EXPECT_EQ(platform.scripts.startsAsked, 1);
    EXPECT_EQ(platform.scripts.endsAsked, 1);
    EXPECT_FALSE(Running()) << "the started copy has ended";
    Stop();

    // A saved budík for 11:00, which the started copy restores.
    Start();
    ASSERT_EQ(Run({"--budik", "11:00"}).status, 0);
    Stop();
    const ScriptRun alsoRefused = Run({"--budik", "9:00"});
    EXPECT_EQ(alsoRefused.status, 1);
    EXPECT_EQ(platform.scripts.startsAsked, 2);
    EXPECT_EQ(platform.scripts.endsAsked, 1) << "a copy with an alarm of its own stays";
    EXPECT_TRUE(Running());
    EXPECT_TRUE(Main().Record().Armed);
}

// What another program may send on the bus that the command line never would.
TEST_F(ScriptRequestTest, AMalformedRequestIsInvalidAndArmsNothing)
{
    struct Row {
        os::ScriptMap request;
        const char* fault;
    };
    // The values are typed explicitly, since the type is what the first two rows test: a number
    // and a boolean where text is expected. The others send an unknown key, an empty request, and
    // a duration with a space inside, which is refused although "5m" is valid.
    const Row rows[] = {
        {{{"minutka", std::int64_t{300}}}, "hodnota --minutka musí být text"},
        {{{"minutka", std::string("5m")}, {"zprava", true}}, "hodnota --zprava musí být text"},
        {{{"minutka", std::string("5m")}, {"message", std::string("x")}}, "neznámá hodnota požadavku „message“"},
        {{}, "chybí --budik ČAS nebo --minutka TRVÁNÍ"},
        {{{"minutka", std::string("5 m")}}, "neplatné trvání „5 m“"},
    };
    Start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        // Sent straight to the bus, past the command-line parser and the client, so the refusal
        // has to come from the program's own checks.
        const os::ScriptReply reply = platform.scripts.Send(os::ScriptVerb::Arm, row.request);
        EXPECT_EQ(reply.outcome, os::ScriptReply::Outcome::Invalid);
        // Compares the beginning alone, so the answer may go on after the fault it names.
        EXPECT_EQ(reply.text.rfind(row.fault, 0), 0u) << reply.text;
        EXPECT_FALSE(Main().Record().Armed);
    }
}

// A budík that wakes the computer says in --stav whether the wake is set, or why not; a refusal
// is told once per alarm, in a notice that goes with the alarm.
TEST_F(ScriptRequestTest, ABudikWhoseWakeCannotBeSetSaysWhyOnceInANoticeAndInTheStatus)
{
    platform.wakeTimer.answer = os::WakeStatus::NoWakePermission;
    Start();
    const ScriptRun armed = Run({"--budik", "10:30", "--akce", "vypnout", "--upozornit", "5m"});
    ASSERT_EQ(armed.status, 0) << armed.err;
    const std::string refused = "Probuzení: nelze nastavit, správce relace systemd nemá oprávnění CAP_WAKE_ALARM "
                                "(systemd 254 a novější ho má)\n";
    EXPECT_THAT(Run({"--stav"}).out, HasSubstr(refused));
    ASSERT_EQ(platform.notices.Open().size(), 1u) << "the user is told at the arming";
    const os::UrgentNotice told = platform.notices.Open().front().notice;
    EXPECT_EQ(told.summary, "Počítač se k budíku neprobudí");
    EXPECT_THAT(told.body, HasSubstr("Budík na 22.12.2026 v 10:30:00 zůstává nastaven"));
    EXPECT_THAT(told.body, HasSubstr("CAP_WAKE_ALARM"));
    EXPECT_THAT(told.actionLabel, IsEmpty()) << "a notice that only tells";

    const auto wakeNotices = [this] {
        std::vector<headless::FakeDesktopNotices::Shown> shown;
        for (const auto& notice : platform.notices.Notices())
            if (notice.notice.summary == "Počítač se k budíku neprobudí")
                shown.push_back(notice);
        return shown;
    };
    Advance(std::chrono::minutes(26)); // the warning: the wake moves from it to the alarm
    ASSERT_EQ(wakeNotices().size(), 1u) << "told once per alarm, not at each wake it wants";
    EXPECT_EQ(Run({"--zrusit"}).status, 0);
    EXPECT_TRUE(wakeNotices().front().withdrawn) << "the notice goes with its alarm";

    platform.wakeTimer.answer = os::WakeStatus::Set;
    ASSERT_EQ(Run({"--budik", "11:30", "--akce", "vypnout"}).status, 0);
    EXPECT_THAT(Run({"--stav"}).out, HasSubstr("Probuzení: nastaveno\n"));
    EXPECT_THAT(Run({"--minutka", "5m"}).out, Not(HasSubstr("Probuzení"))) << "a minutka wakes nothing";
    EXPECT_EQ(wakeNotices().size(), 1u) << "a wake that is set is not told of";
}

} // namespace
} // namespace tavenor::testing
