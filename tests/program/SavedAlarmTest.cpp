// The alarm kept under the user's key between runs: stored at every close of the main window,
// restored at the first show of the next run, with the hive in the temporary config folder.

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "app/AlarmEngine.h"
#include "app/DateTimeText.h"
#include "app/TrayHint.h"
#include "platform/os/HiveStore.h"
#include "platform/os/Utf8Path.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MessageBox.h"
#include "SavedStateSupport.h"
#include "store/MirrorFailure.h"

namespace tavenor::testing {
namespace {

using sysutils::OneHour;
using sysutils::OneMinute;

constexpr sysutils::TDateTime TuesdayTen = 46378.0 + 10.0 / 24; // 22.12.2026 10:00:00

os::RegistryValue Float(double value)
{
    os::RegistryValue raw;
    raw.type = os::RegBinary;
    raw.data.resize(8);
    std::memcpy(raw.data.data(), &value, 8);
    return raw;
}

class SavedAlarmTest : public TuesdayMorningTest {
protected:

    // Closes the main window through the tray's "Konec", which works whether it is shown or not.
    void QuitFromTray() { Main().Konec1.UserClick(); }
};

TEST_F(SavedAlarmTest, AnAlarmClockSurvivesARestartAndFiresAtItsInstant)
{
    Start();
    const sysutils::TDateTime at = TuesdayTen + 30 * OneMinute;
    ArmClockAlarm(at, "Vstávej", 5);
    const AlarmRecord armed = Main().Record();
    ASSERT_NEAR(armed.AlarmAt, at, 1e-6);
    QuitFromTray();
    ASSERT_FALSE(Running());

    EXPECT_TRUE(Hive().ReadBool("Alarm"));
    EXPECT_EQ(Hive().ReadFloat("Kdy"), armed.AlarmAt) << "the instant is kept to the bit";
    EXPECT_EQ(Hive().ReadString("Zprava"), "Vstávej");
    EXPECT_TRUE(Hive().ReadBool("Vcas"));
    EXPECT_TRUE(Hive().ReadBool("BUpozorneni"));
    EXPECT_EQ(Hive().ReadFloat("Upozorneni"), armed.WarningLead);
    EXPECT_NEAR(armed.WarningLead, 5 * OneMinute, 1e-9);
    EXPECT_EQ(Hive().ReadFloat("Start"), armed.ArmedAt);
    EXPECT_EQ(Hive().ReadInteger("Typ"), atNotice);
    EXPECT_EQ(Hive().ReadValue("Alarm")->type, os::RegDword);
    EXPECT_EQ(Hive().ReadValue("Kdy")->type, os::RegBinary);

    Advance(60s);
    Restart();
    const AlarmRecord& record = Main().Record();
    EXPECT_TRUE(record.Armed);
    EXPECT_EQ(record.AlarmAt, armed.AlarmAt);
    EXPECT_EQ(record.AlarmMessage, "Vstávej");
    EXPECT_TRUE(record.WarningPending);
    EXPECT_TRUE(Main().Visible()) << "a restored alarm does not hide the window";
    EXPECT_TRUE(Main().Zruitalarm1.Visible()) << "the tray offers to cancel it, as after arming";
    EXPECT_EQ(Form2->Edit1.Text(), "0:05:00") << "the warning dialog gets the lead text";
    EXPECT_EQ(Main().Edit1.Text(), "10") << "the fields show the present, not the alarm";
    EXPECT_EQ(Main().Edit2.Text(), "01");
    Advance(1s);
    EXPECT_EQ(Main().ikona.Hint(), TrayHintText(true, at, Now())) << "the hint counts from the first tick";

    // The warning opens 5 minutes before; the user lets the alarm go ahead.
    bool warned = false;
    platform.loop.At(std::chrono::milliseconds(static_cast<std::int64_t>((at - 5 * OneMinute - Now()) * 86400000)) + 1s, [&] {
        warned = Form2->Visible();
        Form2->BitBtn1.UserClick();
    });
    Advance(28min);
    EXPECT_TRUE(warned) << "the restored warning opened";
    EXPECT_FALSE(Form3->Visible());
    Advance(70s);
    EXPECT_FALSE(Main().Record().Armed);
    EXPECT_TRUE(Form3->Visible()) << "the restored alarm fired";
    EXPECT_EQ(Form3->Memo1.Text(), "Vstávej");
}

TEST_F(SavedAlarmTest, ARestoredAlarmWhoseWarningWasShownWarnsNoMore)
{
    const sysutils::TDateTime at = TuesdayTen + 10 * OneMinute;
    SaveAlarm(at, "Bez upozornění", 5 * OneMinute, /*warningPending=*/false);
    Start();
    ASSERT_TRUE(Main().Record().Armed);
    EXPECT_EQ(Form2->Edit1.Text(), "0:05:00");
    platform.loop.At(6min, [] { EXPECT_FALSE(Form2->Visible()) << "no warning at 10:06"; });
    Advance(9min);
    EXPECT_FALSE(Form2->Visible());
    Advance(61s);
    EXPECT_TRUE(Form3->Visible());
    EXPECT_EQ(Form3->Memo1.Text(), "Bez upozornění");
}

TEST_F(SavedAlarmTest, AnInstantNotLaterThanNowIsNotRestoredAndTheCloseMarksTheKeyEmpty)
{
    const struct {
        const char* name;
        sysutils::TDateTime offset;
    } cases[] = {{"equal to now", 0}, {"one second before", -1.0 / 86400}, {"a day before", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveAlarm(Now() + c.offset, "Staré");
        Start();
        EXPECT_FALSE(Main().Record().Armed);
        Advance(500ms);
        EXPECT_EQ(Main().ikona.Hint(), ProductText);
        Main().UserCloseBox();
        ASSERT_FALSE(Running());
        EXPECT_FALSE(Hive().ReadBool("Alarm"));
        EXPECT_EQ(Hive().ReadString("Zprava"), "Staré") << "only Alarm is written";
        Stop();
    }
}

TEST_F(SavedAlarmTest, AKitchenTimerIsNotKeptAndTheOlderValuesStay)
{
    const sysutils::TDateTime old = TuesdayTen - OneHour;
    SaveAlarm(old, "Staré", 0, false, atRestart);
    Start();
    ArmTimer(10, "Nové");
    QuitFromTray();
    ASSERT_FALSE(Running());
    EXPECT_FALSE(Hive().ReadBool("Alarm"));
    EXPECT_EQ(Hive().ReadString("Zprava"), "Staré");
    EXPECT_EQ(Hive().ReadFloat("Kdy"), old);
    EXPECT_EQ(Hive().ReadInteger("Typ"), atRestart);
    Restart();
    EXPECT_FALSE(Main().Record().Armed);
}

TEST_F(SavedAlarmTest, AKeyWithoutAMessageRestoresWithAnEmptyOne)
{
    Hive().WriteBool("Alarm", true);
    Hive().WriteFloat("Kdy", TuesdayTen + OneMinute);
    Hive().WriteBool("Vcas", true);
    Hive().WriteBool("BUpozorneni", false);
    Hive().WriteFloat("Upozorneni", 0);
    Hive().WriteFloat("Start", TuesdayTen - OneHour);
    Hive().WriteInteger("Typ", atNotice);
    Start();
    EXPECT_TRUE(Main().Record().Armed);
    EXPECT_EQ(Main().Record().AlarmMessage, "");
    Advance(61s);
    EXPECT_TRUE(Form3->Visible());
    EXPECT_EQ(Form3->Memo1.Text(), "");
}

TEST_F(SavedAlarmTest, ABrokenOrUnbelievableKeyArmsNothingAndSaysNothing)
{
    KeepSavedColour(); // its runs end without the close
    const sysutils::TDateTime at = TuesdayTen + 10 * OneMinute;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        const char* without;
        std::function<void(os::TRegistry&)> spoil;
    } cases[] = {
        {"no Typ", "Typ", nullptr},
        {"no Vcas", "Vcas", nullptr},
        {"no Start", "Start", nullptr},
        {"Kdy as text", "", [](os::TRegistry& h) { h.WriteString("Kdy", "46378,5"); }},
        {"Kdy of four bytes", "", [](os::TRegistry& h) { h.WriteInteger("Kdy", 46379); }},
        {"Alarm as text", "", [](os::TRegistry& h) { h.WriteString("Alarm", "1"); }},
        {"Kdy not a number", "", [&](os::TRegistry& h) { h.WriteValue("Kdy", Float(nan)); }},
        {"Kdy infinite", "", [&](os::TRegistry& h) { h.WriteValue("Kdy", Float(inf)); }},
        {"Kdy beyond the calendar", "", [](os::TRegistry& h) { h.WriteFloat("Kdy", 1e300); }},
        {"a negative lead", "", [](os::TRegistry& h) { h.WriteFloat("Upozorneni", -OneMinute); }},
        {"a lead not a number", "", [&](os::TRegistry& h) { h.WriteValue("Upozorneni", Float(nan)); }},
        {"a lead of two days", "", [](os::TRegistry& h) { h.WriteFloat("Upozorneni", 2.0); }},
        {"Start not a number", "", [&](os::TRegistry& h) { h.WriteValue("Start", Float(nan)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BeginHiveAgain();
        SaveAlarm(at, "Rozbité", OneMinute, true, atNotice, c.without);
        if (c.spoil)
            c.spoil(Hive());
        Start();
        EXPECT_FALSE(Main().Record().Armed);
        EXPECT_NE(Form2->Edit1.Text(), "0:01:00") << "no lead text from a failed restore";
        Advance(11min); // neither a warning nor the alarm comes
        EXPECT_FALSE(Form3->Visible());
        EXPECT_EQ(Main().ikona.Hint(), ProductText);
        Stop();
        SetClock(TuesdayTen);
    }
}

TEST_F(SavedAlarmTest, AKeyThatCannotBeOpenedGivesBlaAtEveryCloseAndRestoresNothing)
{
    // The config folder runs through a regular file: the hive can be neither read nor made.
    std::filesystem::create_directories(os::PathFromUtf8(root));
    WriteFile(root + "/config", "not a folder");
    Start();
    EXPECT_FALSE(Main().Record().Armed);
    ExpectBox("Tavenor", MirrorFailureText({os::StoreError::Other, true, false}), vcl::MB_ICONWARNING);
    ArmClockAlarm(TuesdayTen + OneHour, "Ztracené");
    ExpectBox("Tavenor", "BLA", vcl::MB_OK);
    QuitFromTray();
    EXPECT_FALSE(Running()) << "the close goes on after BLA";
    EXPECT_EQ(ReadFile(ProgramFolderFile("Color.dat")), "15780518") << "and saves the colour";

    Restart();
    EXPECT_FALSE(Main().Record().Armed) << "nothing is ever restored";
    ExpectBox("Tavenor", "BLA", vcl::MB_OK);
    Main().UserCloseBox();
    EXPECT_FALSE(Running());
    ASSERT_GE(platform.user.ShownBoxes().size(), 2u);
    EXPECT_EQ(platform.user.ShownBoxes().back().ownerName, "") << "ShowMessage belongs to the application";
}

TEST_F(SavedAlarmTest, AUserNameThatWouldLeaveTheKeyIsAKeyThatCannotBeOpened)
{
    // A name holding a backslash would name some other key: it counts as a name not fetched.
    SaveAlarm(TuesdayTen + OneHour, "Cizí");
    userName = "alice\\..\\bob";
    Start();
    EXPECT_FALSE(Main().Record().Armed);
    ExpectBox("Tavenor", "BLA", vcl::MB_OK);
    Main().UserCloseBox();
    EXPECT_FALSE(Running());
    EXPECT_TRUE(Hive().ReadBool("Alarm")) << "alice's key is untouched";
}

TEST_F(SavedAlarmTest, AnAlarmCancelledInTheWarningIsStoredSwitchedOff)
{
    const sysutils::TDateTime old = TuesdayTen - OneHour;
    SaveAlarm(old, "Staré");
    Start();
    const sysutils::TDateTime at = TuesdayTen + 10 * OneMinute;
    ArmClockAlarm(at, "Zrušené", 5);

    ExpectBox(CancelCaption, CancelQuestion, vcl::MB_ICONQUESTION | vcl::MB_YESNO, vcl::IDYES);
    platform.loop.At(5min + 1s, [] {
        ASSERT_TRUE(Form2->Visible());
        Form2->BitBtn2.UserClick();
    });
    Advance(6min);
    EXPECT_FALSE(Form2->Visible());
    EXPECT_EQ(Main().Tag(), 1) << "Cancelled";
    EXPECT_FALSE(Hive().ReadBool("Alarm")) << "switched off in the key at the cancel, before any close";
    EXPECT_TRUE(Main().Record().Armed) << "a cancelled alarm stays armed in this run";
    Advance(5min);
    EXPECT_FALSE(Form3->Visible()) << "but never fires";
    EXPECT_EQ(Main().ikona.Hint(), TrayHintText(true, at, Now())) << "and the hint keeps counting";

    QuitFromTray();
    ASSERT_FALSE(Running());
    EXPECT_FALSE(Hive().ReadBool("Alarm")) << "the cancelled alarm must not come back";
    EXPECT_EQ(Hive().ReadString("Zprava"), "Zrušené") << "the values written at the arming stay, switched off";
    EXPECT_EQ(Hive().ReadFloat("Kdy"), at);

    SetClock(TuesdayTen);
    Restart();
    EXPECT_FALSE(Main().Record().Armed);
    EXPECT_EQ(Main().Tag(), 0);
}

TEST_F(SavedAlarmTest, ARepeatedFirstShowKeepsTheAlarmTheUserArmedMeanwhile)
{
    SaveAlarm(TuesdayTen + 30 * OneMinute, "Uložené");
    WriteFile(ProgramFolderFile("Color.dat"), "modrá");
    ExpectError("'modrá' is not a valid integer value.");
    Start();
    ASSERT_TRUE(Main().Record().Armed) << "the restore ran before the colour failed";
    ASSERT_NE(Main().BitBtn2.Tag(), 0);

    const sysutils::TDateTime mine = TuesdayTen + 2 * OneHour;
    ArmClockAlarm(mine, "Moje");
    WriteFile(ProgramFolderFile("Color.dat"), "255");
    Main().Obnovit1.UserClick(); // the window comes back from the tray: the sequence runs again
    ASSERT_TRUE(Main().Visible());
    EXPECT_EQ(Main().BitBtn2.Tag(), 0);
    EXPECT_TRUE(Main().Record().Armed);
    EXPECT_EQ(Main().Record().AlarmAt, mine) << "the saved alarm does not replace the user's";
    EXPECT_EQ(Main().Record().AlarmMessage, "Moje");
    EXPECT_TRUE(Main().Zruitalarm1.Visible());
}

TEST_F(SavedAlarmTest, ARepeatedFirstShowDoesNotReopenARestoredWarning)
{
    const sysutils::TDateTime at = TuesdayTen + 10 * OneMinute;
    SaveAlarm(at, "Jednou", 5 * OneMinute, true);
    WriteFile(ProgramFolderFile("Color.dat"), "x");
    ExpectError("'x' is not a valid integer value.");
    Start();
    int warnings = 0;
    platform.loop.At(5min + 1s, [&] {
        warnings += Form2->Visible() ? 1 : 0;
        Form2->BitBtn1.UserClick();
    });
    Advance(6min);
    ASSERT_EQ(warnings, 1);
    EXPECT_FALSE(Main().Record().WarningPending);

    WriteFile(ProgramFolderFile("Color.dat"), "15780518");
    HideAndShowAgain();
    EXPECT_EQ(Main().BitBtn2.Tag(), 0);
    EXPECT_FALSE(Main().Record().WarningPending) << "the saved record is not read again";
    platform.loop.At(1min, [] { EXPECT_FALSE(Form2->Visible()) << "no second warning"; });
    Advance(3min);
    EXPECT_FALSE(Form2->Visible());
    Advance(61s);
    EXPECT_TRUE(Form3->Visible());
    EXPECT_EQ(Form3->Memo1.Text(), "Jednou");
}

TEST_F(SavedAlarmTest, ARepeatedFirstShowDoesNotBringBackTheSavedAlarmAfterTheUsersFired)
{
    // names.dat is missing at the first show: the sequence stops before the restore.
    withNamesDat = false;
    SaveAlarm(TuesdayTen + OneHour, "Uložené");
    ExpectError("Cannot open file " + ProgramFolderFile("names.dat") + ".");
    Start();
    EXPECT_FALSE(Main().Record().Armed);
    ArmTimer(1, "Minutka");
    Advance(61s);
    ASSERT_FALSE(Main().Record().Armed) << "the user's timer fired";
    Form3->BitBtn1.UserClick();

    WriteFile(ProgramFolderFile("names.dat"), NumberedNamesDat("\r\n"));
    Main().Obnovit1.UserClick();
    ASSERT_TRUE(Main().Visible());
    EXPECT_EQ(Main().BitBtn2.Tag(), 0);
    EXPECT_FALSE(Main().Record().Armed) << "an alarm was armed in this run: the saved one stays saved";
}

TEST_F(SavedAlarmTest, TheSavedAlarmIsReadAtMostOncePerRun)
{
    WriteFile(ProgramFolderFile("Color.dat"), "x");
    ExpectError("'x' is not a valid integer value.");
    Start();
    EXPECT_FALSE(Main().Record().Armed);
    // Another run (or hand) writes an alarm now; the retry does not read the key again.
    SaveAlarm(TuesdayTen + OneHour, "Pozdě");
    WriteFile(ProgramFolderFile("Color.dat"), "255");
    HideAndShowAgain();
    EXPECT_EQ(Main().BitBtn2.Tag(), 0);
    EXPECT_FALSE(Main().Record().Armed);
}

TEST_F(SavedAlarmTest, AWriteThatFailsStopsTheCloseAndKeepsTheWindow)
{
    Start();
    WriteFile(ProgramFolderFile("Color.dat"), "255"); // another number, to see whether the close writes it
    os::SetHiveFaultForTesting(os::HiveFault{os::HiveFaultStep::WriteTemporary, 1});
    ExpectError("Failed to set data for 'Alarm'.");
    Main().UserCloseBox();
    EXPECT_TRUE(Running()) << "the program does not end";
    EXPECT_TRUE(Main().Visible()) << "the window stays";
    EXPECT_EQ(ReadFile(ProgramFolderFile("Color.dat")), "255") << "the colour is not saved";

    Main().UserCloseBox();
    EXPECT_FALSE(Running()) << "a second close goes through";
    EXPECT_FALSE(Hive().ReadBool("Alarm"));
    EXPECT_EQ(ReadFile(ProgramFolderFile("Color.dat")), "15780518");
}

// A kill (Restart without a close) after each change: the key already says what the close would.
TEST_F(SavedAlarmTest, TheKeyFollowsEveryChangeSoThatAKillLosesNothingAndBringsNothingBack)
{
    KeepSavedColour(); // its runs end without the close
    const sysutils::TDateTime at = TuesdayTen + OneMinute;
    const struct {
        const char* change;
        std::function<void()> make;
        bool armedAfterKill;
    } cases[] = {
        {"an alarm clock armed", [&] { ArmClockAlarm(at, "Vstávej"); }, true},
        {"cancelled from the tray",
         [&] {
             ArmClockAlarm(at, "Vstávej");
             ExpectBox(CancelCaption, CancelQuestion, vcl::MB_ICONQUESTION | vcl::MB_YESNO, vcl::IDYES);
             ExpectBox(CancelCaption, "Alarm byl zrušen.", vcl::MB_ICONINFORMATION);
             Main().Zruitalarm1.UserClick();
         },
         false},
        {"fired",
         [&] {
             ArmClockAlarm(at, "Vstávej");
             Advance(61s);
             ASSERT_TRUE(Form3->Visible()) << "the notice shows";
         },
         false},
        {"a timer armed over an alarm clock",
         [&] {
             ArmClockAlarm(at, "Vstávej");
             Main().ikona.ShowMainForm();
             ArmTimer(5, "Čaj");
         },
         false},
        {"a restored alarm cancelled from the tray",
         [&] {
             ArmClockAlarm(at, "Vstávej");
             Restart();
             ASSERT_TRUE(Main().Record().Armed);
             ASSERT_TRUE(Main().Visible()) << "the restore leaves the window shown";
             ExpectBox(CancelCaption, CancelQuestion, vcl::MB_ICONQUESTION | vcl::MB_YESNO, vcl::IDYES);
             ExpectBox(CancelCaption, "Alarm byl zrušen.", vcl::MB_ICONINFORMATION);
             Main().Zruitalarm1.UserClick();
             EXPECT_FALSE(Main().Record().Armed);
             EXPECT_FALSE(Main().Zruitalarm1.Visible());
         },
         false},
        {"a restored alarm replaced by a timer",
         [&] {
             ArmClockAlarm(at, "Vstávej");
             Restart();
             ASSERT_TRUE(Main().Record().Armed);
             ArmTimer(5, "Čaj");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        BeginHiveAgain();
        SetClock(TuesdayTen);
        Start();
        c.make();
        SetClock(TuesdayTen); // the saved instant lies ahead again: only the key decides
        Restart();
        EXPECT_EQ(Main().Record().Armed, c.armedAfterKill);
        if (c.armedAfterKill) {
            EXPECT_NEAR(Main().Record().AlarmAt, at, sysutils::OneSecond);
            EXPECT_EQ(Main().Record().AlarmMessage, "Vstávej");
        }
        Stop();
    }
}

TEST_F(SavedAlarmTest, AFailedStoreKeepsTheOldKeyWhole)
{
    // The key holds an earlier alarm; the store of a new one fails on its way to the disk. The key
    // must then hold the earlier alarm entirely, never "Alarm" = 1 with some values of each.
    Start();
    const sysutils::TDateTime earlier = TuesdayTen + OneHour;
    ArmClockAlarm(earlier, "Dřívější");
    QuitFromTray();
    ASSERT_FALSE(Running());
    Restart();
    const sysutils::TDateTime later = TuesdayTen + 2 * OneHour;
    // The store at the arming fails first, and says so; the earlier alarm is turned off in place,
    // so that a crash cannot bring it back; the close stores again.
    os::SetHiveFaultForTesting(os::HiveFault{os::HiveFaultStep::Rename, 1});
    ExpectBox("Tavenor", MirrorFailureText({os::StoreError::Other, true, false}), vcl::MB_ICONWARNING);
    ArmClockAlarm(later, "Pozdější");
    EXPECT_EQ(Hive().ReadString("Zprava"), "Dřívější") << "nothing of the new alarm reached the key";
    EXPECT_FALSE(Hive().ReadBool("Alarm")) << "the earlier alarm is off";
    os::SetHiveFaultForTesting(os::HiveFault{os::HiveFaultStep::Rename, 1});
    ExpectError("Failed to set data for 'Alarm'.");
    QuitFromTray();
    EXPECT_TRUE(Running()) << "the tray's Konec does not end the program";
    EXPECT_EQ(Hive().ReadString("Zprava"), "Dřívější") << "nothing of the new alarm reached the key";
    EXPECT_NEAR(Hive().ReadFloat("Kdy"), earlier, 1e-6);
    EXPECT_EQ(ReadFile(ProgramFolderFile("Color.dat")), "15780518") << "the colour is not saved again";

    QuitFromTray();
    EXPECT_FALSE(Running());
    EXPECT_EQ(Hive().ReadString("Zprava"), "Pozdější");
    EXPECT_NEAR(Hive().ReadFloat("Kdy"), later, 1e-6);
}

TEST_F(SavedAlarmTest, AStoreThatWouldMakeTheHiveTooLargeToReadIsRefusedAndTheFileKept)
{
    // The bound the program reads (128 MB) made small, so that a long message reaches it.
    struct Bound {
        Bound() { os::SetLargestHiveForTesting(8192); }
        ~Bound() { os::SetLargestHiveForTesting(std::nullopt); }
    } bound;
    {
        os::TRegistry other(HivePath());
        ASSERT_TRUE(other.OpenKey("\\SOFTWARE\\Jiný\\", true));
        other.WriteString("Poznámka", "cizí");
    }
    Start();
    ArmClockAlarm(TuesdayTen + OneHour, "Krátká");
    const std::string before = ReadFile(HivePath());

    Main().ikona.ShowMainForm();
    ExpectBox("Tavenor", MirrorFailureText({os::StoreError::TooLarge, true, false}), vcl::MB_ICONWARNING);
    ArmClockAlarm(TuesdayTen + 2 * OneHour, std::string(9000, 'x'));
    EXPECT_TRUE(Main().Record().Armed) << "the arming stands";
    std::string after = before;
    after.replace(after.find("\"Alarm\"=dword:00000001"), 22, "\"Alarm\"=dword:00000000");
    EXPECT_EQ(ReadFile(HivePath()), after)
        << "nothing is written but the earlier alarm turned off in place, as after any failed store; "
           "the other program's key stays";

    Main().ikona.ShowMainForm();
    ArmClockAlarm(TuesdayTen + 3 * OneHour, "Zase krátká");
    EXPECT_EQ(Hive().ReadString("Zprava"), "Zase krátká") << "a store within the bound goes through";
    QuitFromTray();
    EXPECT_FALSE(Running());
}

struct FailureTextCase {
    const char* what;
    MirrorFailure failure;
    std::string text;
};

TEST(MirrorFailureText, SaysWhatWasNotSavedWhyAndWhatAStartWouldBring)
{
    const std::string retry = "\nUložit se to program pokusí znovu při každé změně alarmu a při ukončení.";
    const std::string lost = ".\nSkončí-li program nečekaně, alarm se při příštím spuštění neobnoví.";
    const std::string older = "\nPři příštím spuštění se může vrátit dříve uložený alarm.";
    const FailureTextCase cases[] = {
        {"an alarm on a full disk, the older one turned off", {os::StoreError::DiskFull, true, false},
         "Alarm je nastaven, ale nepodařilo se ho uložit: na disku není místo" + lost + retry},
        {"an alarm in a read-only folder", {os::StoreError::ReadOnly, true, true},
         "Alarm je nastaven, ale nepodařilo se ho uložit: složka s nastavením je jen pro čtení" + lost + older + retry},
        {"an alarm where this user may not write", {os::StoreError::NoPermission, true, false},
         "Alarm je nastaven, ale nepodařilo se ho uložit: do složky s nastavením nelze zapisovat (přístup odepřen)" +
             lost + retry},
        {"a cancel that could not be saved", {os::StoreError::ReadOnly, false, true},
         "Alarm je zrušen, ale zrušení se nepodařilo uložit: složka s nastavením je jen pro čtení." + older + retry},
        {"an alarm that would make the file too large to read", {os::StoreError::TooLarge, true, false},
         "Alarm je nastaven, ale nepodařilo se ho uložit: soubor s nastavením by byl větší než 128 MB a program by ho "
         "už nepřečetl" + lost + retry},
        {"any other failure", {os::StoreError::Other, true, false},
         "Alarm je nastaven, ale nepodařilo se ho uložit: zápis do souboru s nastavením selhal" + lost + retry},
    };
    for (const FailureTextCase& row : cases)
        EXPECT_EQ(MirrorFailureText(row.failure), row.text) << row.what;
}

TEST_F(SavedAlarmTest, AFailedStoreAtArmingIsToldOnceUntilAStoreSucceedsAndBringsNoOlderAlarmBack)
{
    KeepSavedColour(); // the runs end without the close
    const MirrorFailure notSaved{os::StoreError::Other, true, false};
    Start();
    ArmClockAlarm(TuesdayTen + OneHour, "Dřívější");

    // Two armings whose saves fail: one box, for the first.
    os::SetHiveFaultForTesting(os::HiveFault{os::HiveFaultStep::WriteTemporary, 1});
    ExpectBox("Tavenor", MirrorFailureText(notSaved), vcl::MB_ICONWARNING);
    Main().ikona.ShowMainForm(); // the arming hid the window
    ArmClockAlarm(TuesdayTen + 2 * OneHour, "Pozdější");
    EXPECT_TRUE(Main().Record().Armed) << "the arming stands";
    os::SetHiveFaultForTesting(os::HiveFault{os::HiveFaultStep::Rename, 1});
    Main().ikona.ShowMainForm();
    ArmClockAlarm(TuesdayTen + 3 * OneHour, "Ještě pozdější");
    EXPECT_FALSE(Hive().ReadBool("Alarm")) << "the earlier alarm was turned off in place";
    EXPECT_EQ(Hive().ReadString("Zprava"), "Dřívější") << "nothing else of the key changed";

    Restart(); // a kill: no close
    EXPECT_FALSE(Main().Record().Armed) << "the replaced alarm does not come back";

    // A store that succeeds; the next failure is told again.
    ArmClockAlarm(TuesdayTen + OneHour, "Uložené");
    EXPECT_TRUE(Hive().ReadBool("Alarm"));
    os::SetHiveFaultForTesting(os::HiveFault{os::HiveFaultStep::SyncTemporary, 1});
    ExpectBox("Tavenor", MirrorFailureText(notSaved), vcl::MB_ICONWARNING);
    Main().ikona.ShowMainForm();
    ArmClockAlarm(TuesdayTen + 2 * OneHour, "Neuložené");

    // The next change stores it all, with no fault left.
    Main().ikona.ShowMainForm();
    ArmClockAlarm(TuesdayTen + 4 * OneHour, "Konečně");
    Restart();
    EXPECT_TRUE(Main().Record().Armed);
    EXPECT_EQ(Main().Record().AlarmMessage, "Konečně");
}

TEST_F(SavedAlarmTest, ACancelWhoseSaveFailsIsStoredByTurningTheAlarmOffInPlace)
{
    KeepSavedColour();
    Start();
    ArmClockAlarm(TuesdayTen + OneHour, "Vstávej");
    os::SetHiveFaultForTesting(os::HiveFault{os::HiveFaultStep::Rename, 1});
    Main().ikona.ShowMainForm();
    ArmTimer(5, "Čaj"); // a timer is not kept: the key must say "no alarm"
    EXPECT_TRUE(platform.user.ShownBoxes().empty()) << "nothing to tell: the key holds no alarm";
    Restart();
    EXPECT_FALSE(Main().Record().Armed) << "the replaced alarm clock does not come back";
}

} // namespace
} // namespace tavenor::testing
