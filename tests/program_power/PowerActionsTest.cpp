// The five power actions of the headless program, made for real through the logind client
// against a mock logind on a private system bus: from a firing alarm and from the tray menu, the
// exact calls and their order with the main window's close, a power manager that is missing or
// says no, and a close handler that fails.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/logind/LogindPowerService.h"
#include "platform/sysutils/Conversions.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MessageBox.h"
#include "program/DirectArming.h"
#include "support/PrivateLogind.h"
#include "support/ProgramFixture.h"

namespace tavenor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Nothing here may reach the machine's own bus: outside a test's private bus, "the system bus"
// is a socket that does not exist.
const std::string DeadBusAddress = "unix:path=/nonexistent/tavenor-test/no_bus_socket";

// The real logind client, watched: what the program looked like at the moment it made each
// request (the calls themselves are read back from the mock).
class WatchedLogind : public os::PowerService {
public:
    // Passed on without being recorded, so an empty requests list does not mean that the program
    // never asked whether the manager is there.
    bool Reachable() override { return real_.Reachable(); }
    // The order matters: the request is noted, the hook takes its picture of the program, and only
    // then does the call go out. What the hook sees is therefore the state before logind has
    // answered. A request that is refused later is in the list as well.
    os::PowerOutcome Request(os::PowerRequest request) override
    {
        requests.push_back(request);
        // Calling an empty std::function throws, so a missing hook is skipped.
        if (beforeRequest)
            beforeRequest();
        return real_.Request(request);
    }

    std::vector<os::PowerRequest> requests;
    std::function<void()> beforeRequest;

private:
    os::LogindPowerService real_;
};

// The tests follow one course: start and remove the stored files, trigger an action by alarm or
// tray item, then compare three records. These are requests (what the program asked of the
// service), logind_ (the calls that arrived over the bus) and atRequest (what the disk and the
// application looked like in between).
class PowerActionsTest : public ProgramFixture {
protected:
    explicit PowerActionsTest(PrivateLogind::Logind logind = PrivateLogind::Logind::Running)
        : logind_(std::make_unique<PrivateLogind>(logind))
    {
    }

    void SetUp() override
    {
        ProgramFixture::SetUp();
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no power action is
        // triggered when the bus is not the private one.
        ASSERT_TRUE(logind_->IsSystemBus()) << "the test talks only to its private bus, never the machine's";
        platform.UsePowerService(&service_);
        // The hook runs inside Request and overwrites atRequest at each call, so the fields
        // describe the latest request. Reading the files after the action instead would not tell
        // whether the close came before or after the request.
        service_.beforeRequest = [this] {
            atRequest.colourStored = std::filesystem::is_regular_file(ColourFile());
            atRequest.hive = ReadFile(HiveFile());
            atRequest.endAsked = vcl::Application->Terminated();
        };
    }
    void TearDown() override
    {
        ProgramFixture::TearDown();
        // The platform holds a bare pointer to service_, which is destroyed with this fixture. It
        // is taken away after the base has torn the program down, as the program may use the
        // service until then.
        platform.UsePowerService(nullptr);
    }

    // Start-up, then the files the close handler writes are removed, so that finding them again
    // proves that the handler ran.
    void StartWithoutStoredFiles()
    {
        Start();
        // remove returns false for a missing file and does not throw, so this works whether or not
        // the start created it.
        std::filesystem::remove(ColourFile());
        std::filesystem::remove(HiveFile());
    }
    std::string ColourFile() const { return ProgramFolderFile("Color.dat"); }
    std::string HiveFile() const { return ConfigFolderFile("registry.reg"); }
    bool Terminated() const { return vcl::Application->Terminated(); }

    // The power-failure box as the main window shows it.
    void ExpectNotDone(const std::string& text)
    {
        ExpectBox("Akce se nezdařila", text, vcl::MB_ICONWARNING, vcl::IDOK);
    }
    // Needs at least one box shown so far, since back() has no meaning on an empty list.
    const headless::ShownBox& LastBox() const { return platform.user.ShownBoxes().back(); }

    // The defaults stay as they are when no request is made: nothing stored, an empty hive, no end
    // asked for.
    struct AtRequest {
        bool colourStored = false;
        std::string hive;
        bool endAsked = false;
    } atRequest;

    // Declared before service_ on purpose. Members are built in this order and destroyed in
    // reverse, so the private bus is up when the real client is constructed and outlives it.
    std::unique_ptr<PrivateLogind> logind_;
    WatchedLogind service_;
};

using EntryPoint = std::function<void()>;

// One row per action. The two call lists hold the calls as the mock writes them down, split by the
// object they arrive at: logind's manager or a session. closes tells whether the main window is
// closed on the way.
struct ActionCase {
    const char* name;
    std::int32_t kind;
    // A pointer to member, because the table is filled before a Form1 exists. The test applies it
    // to the live form with ->*.
    vcl::TMenuItem TForm1::*trayItem;
    std::vector<std::string> managerCalls;
    std::vector<std::string> sessionCalls;
    bool closes;
};

// GoogleTest finds this through argument-dependent lookup and names the row in its messages;
// otherwise it would print the struct's raw bytes.
void PrintTo(const ActionCase& row, std::ostream* out)
{
    *out << row.name;
}

// Logging off takes two calls: the manager is asked for the session, then that session is told to
// terminate. The false in the others is logind's interactive flag, so the user isn't asked to
// authenticate. Standby is the one row that leaves the window open.
const ActionCase actionCases[] = {
    {"LogOff", atLogOff, &TForm1::Odhlsituivatele1, {"GetSession(\"auto\")"}, {"Terminate()"}, true},
    {"Standby", atStandby, &TForm1::Aktivovatspornreim1, {"Suspend(false)"}, {}, false},
    {"Restart", atRestart, &TForm1::Restartovatpota1, {"Reboot(false)"}, {}, true},
    {"PowerOff", atPowerOff, &TForm1::Vypnoutpota1, {"PowerOff(false)"}, {}, true},
    // Hibernation is not followed by a forced power-off.
    {"Hibernate", atHibernate, &TForm1::Hybernace1, {"Hibernate(false)"}, {}, true},
};

class EachAction : public PowerActionsTest, public ::testing::WithParamInterface<ActionCase> {
protected:
    void ExpectTheRequestAndWhatCameBefore()
    {
        const ActionCase& row = GetParam();
        // ElementsAreArray compares number and order too, so a repeated or additional call fails.
        EXPECT_THAT(logind_->Calls(), ElementsAreArray(row.managerCalls)) << "exactly the one request, typed";
        EXPECT_THAT(logind_->SessionCalls(), ElementsAreArray(row.sessionCalls));
        ASSERT_EQ(service_.requests.size(), 1u);
        EXPECT_TRUE(platform.user.ShownBoxes().empty()) << "a request that was taken is not talked about";
        if (row.closes) {
            // For a closing action the first three checks use the picture taken at the request,
            // which proves the order, and the last one looks at the program now.
            EXPECT_TRUE(atRequest.colourStored) << "the close handler stored the colour before the request";
            EXPECT_THAT(atRequest.hive, HasSubstr("\"Alarm\"=")) << "and the alarm";
            EXPECT_TRUE(atRequest.endAsked) << "the close had asked the application to end";
            EXPECT_TRUE(Terminated()) << "the program ends";
        } else {
            EXPECT_FALSE(atRequest.colourStored) << "standby closes nothing";
            // No close stored anything; at most a firing alarm switched the saved alarm off.
            const std::string hive = std::filesystem::exists(HiveFile()) ? ReadFile(HiveFile()) : std::string();
            // The hive may be missing or may hold the alarm as switched off; the one thing ruled
            // out is an alarm stored as armed.
            EXPECT_THAT(hive, Not(HasSubstr("\"Alarm\"=dword:00000001")));
            EXPECT_FALSE(Terminated());
            EXPECT_TRUE(Form1->Visible()) << "the main window stays open";
            // The machine resumes an hour later: the program ticks on.
            platform.loop.Suspend(1h);
            // After the suspend the caption is still the old one. It differs from the new time by
            // at least an hour, so the comparison can't fail just because both fall within the
            // same second.
            const std::string before = Form1->Label1.Caption();
            Advance(500ms);
            EXPECT_NE(Form1->Label1.Caption(), before) << "the clock goes on after the resume";
            // The clock shows the present time at its first tick after the resume and does not
            // count on from where it stopped.
            EXPECT_EQ(Form1->Label1.Caption(), sysutils::TimeToStr(Now()));
        }
    }
};

TEST_P(EachAction, FromAFiringAlarm)
{
    StartWithoutStoredFiles();
    // Ticks come every half second. An alarm due at 3.2 s is not yet due at the 3.0 s tick and
    // fires at the 3.5 s one.
    ArmDirectly(DirectAlarm(GetParam().kind, 3200ms, 0s));
    Advance(3500ms); // the tick at 3.5 s fires
    EXPECT_FALSE(Form1->Record().Armed) << "disarmed before the action";
    if (GetParam().closes) {
        // The value 0 shows that disarming comes before the close. In the other order the alarm
        // would be stored as armed.
        EXPECT_THAT(atRequest.hive, HasSubstr("\"Alarm\"=dword:00000000")) << "the close stores the alarm as switched off";
    }
    ExpectTheRequestAndWhatCameBefore();
}

TEST_P(EachAction, FromTheTrayMenu)
{
    StartWithoutStoredFiles();
    // An alarm clock still armed: the tray's action does not touch it, and the close stores it.
    ArmDirectly(DirectAlarm(atNotice, 1h + 200ms, 0s).AsClock());
    (Form1->*GetParam().trayItem).UserClick();
    // Checked before the shared expectations. For standby these let an hour and half a second go
    // by, which takes the clock past the alarm's 1 h 200 ms.
    EXPECT_TRUE(Form1->Record().Armed) << "nothing is disarmed";
    EXPECT_THAT(platform.sound.Log(), IsEmpty()) << "no sound";
    if (GetParam().closes) {
        EXPECT_THAT(atRequest.hive, HasSubstr("\"Alarm\"=dword:00000001")) << "the armed alarm clock is stored";
    }
    ExpectTheRequestAndWhatCameBefore();
}

// The row's name becomes the end of the test's name, as in FromTheTrayMenu/LogOff, so it must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Kinds, EachAction, ::testing::ValuesIn(actionCases),
                         [](const auto& row) { return std::string(row.param.name); });

// method and on say which call the mock refuses, text is the whole box, and ends tells whether the
// program closes afterwards.
struct RefusalCase {
    const char* name;
    std::int32_t kind;
    const char* method;
    PrivateLogind::On on;
    const char* text;
    bool ends;
};

void PrintTo(const RefusalCase& row, std::ostream* out)
{
    *out << row.name;
}

// A closing action adds a last paragraph saying that the program now ends; standby has none.
// Logging off is refused at Terminate on the session, so the GetSession call before it still
// succeeds.
const RefusalCase refusalCases[] = {
    {"PowerOffDenied", atPowerOff, "PowerOff", PrivateLogind::On::Manager,
     "Počítač se nepodařilo vypnout.\n\nDůvod: systém tuto akci tomuto uživateli nepovoluje (Smí jen správce).\n\nProgram se nyní ukončí.", true},
    {"StandbyDenied", atStandby, "Suspend", PrivateLogind::On::Manager,
     "Úsporný režim se nepodařilo aktivovat.\n\nDůvod: systém tuto akci tomuto uživateli nepovoluje (Smí jen správce).", false},
    {"LogOffTerminateDenied", atLogOff, "Terminate", PrivateLogind::On::Session,
     "Uživatele se nepodařilo odhlásit.\n\nDůvod: systém tuto akci tomuto uživateli nepovoluje (Smí jen správce).\n\nProgram se nyní ukončí.", true},
    {"HibernateDenied", atHibernate, "Hibernate", PrivateLogind::On::Manager,
     "Počítač se nepodařilo hybernizovat.\n\nDůvod: systém tuto akci tomuto uživateli nepovoluje (Smí jen správce).\n\nProgram se nyní ukončí.", true},
};

class EachRefusal : public PowerActionsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(EachRefusal, IsSaidInOneBoxAndTheProgramGoesOnAsAfterATakenRequest)
{
    const RefusalCase& row = GetParam();
    StartWithoutStoredFiles();
    // The refusal's text ends in a full stop, but the box puts it in brackets without one: "Smí
    // jen správce." becomes "(Smí jen správce)." in the expected text.
    logind_->RefuseWith(row.method, "org.freedesktop.DBus.Error.AccessDenied", "Smí jen správce.", row.on);
    ArmDirectly(DirectAlarm(row.kind, 3200ms, 0s));
    headless::ExpectedBox box;
    box.caption = "Akce se nezdařila";
    box.text = row.text;
    box.flags = vcl::MB_ICONWARNING;
    // Runs while the box is open. The file is looked for at that moment because afterwards one
    // could not tell whether the close came before the box or after it.
    box.whileOpen = [&] {
        if (row.ends) {
            EXPECT_TRUE(std::filesystem::is_regular_file(ColourFile())) << "the close handler ran before the box";
        }
    };
    platform.user.ExpectBox(std::move(box));
    Advance(3500ms);
    // An ASSERT, as LastBox() below needs a box to look at.
    ASSERT_EQ(platform.user.ShownBoxes().size(), 1u) << "one box";
    EXPECT_EQ(LastBox().ownerName, "Form1") << "owned by the main window";
    EXPECT_EQ(Terminated(), row.ends) << "a closing action still ends the program once the box is closed";
    if (!row.ends) {
        EXPECT_TRUE(Form1->Visible());
        Advance(500ms);
        EXPECT_EQ(Form1->ikona.Hint(), "Tavenor 1.0 CZ") << "and the program ticks on";
    }
}

INSTANTIATE_TEST_SUITE_P(Refusals, EachRefusal, ::testing::ValuesIn(refusalCases),
                         [](const auto& row) { return std::string(row.param.name); });

class WithoutLogind : public PowerActionsTest {
protected:
    // Logind::Absent gives a private bus with no logind on it, so the bus can be reached and the
    // power manager can't.
    WithoutLogind() : PowerActionsTest(PrivateLogind::Logind::Absent) {}
};

constexpr const char* HibernateWithoutLogind =
    "Počítač se nepodařilo hybernizovat.\n\nDůvod: správce napájení systému není dostupný.\n\n"
    "Program zůstává spuštěný.";

TEST_F(WithoutLogind, TheTraysHibernateClosesNothingAndSaysSo)
{
    StartWithoutStoredFiles();
    ExpectNotDone(HibernateWithoutLogind);
    Form1->Hybernace1.UserClick();
    // Together with the missing Color.dat this shows that the manager's absence is noticed before
    // the close begins. Power-off goes the other way: it closes first and finds out from the
    // failed request.
    EXPECT_THAT(service_.requests, IsEmpty()) << "no request is made";
    EXPECT_FALSE(Terminated());
    EXPECT_TRUE(Form1->Visible()) << "the main window is not closed";
    EXPECT_FALSE(std::filesystem::exists(ColourFile())) << "its close handler did not run";
    EXPECT_EQ(LastBox().ownerName, "Form1");
}

TEST_F(WithoutLogind, AHibernateAlarmOnlyFiresAndSaysSo)
{
    StartWithoutStoredFiles();
    const std::string bell = MakeSoundFile("bell.wav");
    // The sound is there to show that the alarm fires in full although its action can't be carried
    // out.
    ArmDirectly(DirectAlarm(atHibernate, 3200ms, 0s).AlarmSound(bell));
    ExpectNotDone(HibernateWithoutLogind);
    Advance(3500ms);
    EXPECT_FALSE(Form1->Record().Armed) << "the common firing steps: disarmed";
    EXPECT_THAT(platform.sound.Playing(), ElementsAre(bell)) << "its sound plays";
    EXPECT_THAT(service_.requests, IsEmpty());
    EXPECT_FALSE(Terminated());
    EXPECT_FALSE(std::filesystem::exists(ColourFile()));
}

TEST_F(WithoutLogind, APowerOffClosesAndThenSaysTheRequestCouldNotBeMade)
{
    StartWithoutStoredFiles();
    // No text is set here; it is compared below, once the box has been recorded.
    headless::ExpectedBox box;
    box.caption = "Akce se nezdařila";
    box.flags = vcl::MB_ICONWARNING;
    platform.user.ExpectBox(std::move(box));
    Form1->Vypnoutpota1.UserClick();
    ASSERT_EQ(platform.user.ShownBoxes().size(), 1u);
    EXPECT_EQ(LastBox().text, "Počítač se nepodařilo vypnout.\n\nDůvod: správce napájení systému není dostupný.\n\n"
                              "Program se nyní ukončí.")
        << "in Czech, without the bus's English boilerplate";
    // The request is made and recorded although nobody is there to take it.
    EXPECT_THAT(service_.requests, ElementsAre(os::PowerRequest::PowerOff));
    EXPECT_TRUE(atRequest.colourStored);
    EXPECT_TRUE(Terminated()) << "the program still ends";
}

// A close handler that fails (Color.dat cannot be written) leaves the action before any request:
// the default report, and the program goes on.
class FailingClose : public PowerActionsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FailingClose, MakesNoRequestAndEndsNothing)
{
    const bool fromAlarm = GetParam();
    StartWithoutStoredFiles();
    // A folder under the file's name makes the write fail whoever runs the test. It is created
    // after the start, so the start itself has nothing to report, and after the old file is
    // removed, as the name must be free.
    std::filesystem::create_directory(ColourFile());
    headless::ExpectedBox report;
    // Caption and icon tell this report from the power-failure box, which is titled "Akce se
    // nezdařila" and carries a warning icon.
    report.caption = "Tavenor";
    report.flags = vcl::MB_ICONERROR;
    platform.user.ExpectBox(std::move(report));
    if (fromAlarm) {
        ArmDirectly(DirectAlarm(atPowerOff, 3200ms, 0s));
        Advance(3500ms);
        // The alarm was disarmed when it fired, before the close was tried, and the failure does
        // not arm it again.
        EXPECT_FALSE(Form1->Record().Armed) << "the alarm stays disarmed";
    } else {
        Form1->Vypnoutpota1.UserClick();
    }
    ASSERT_EQ(platform.user.ShownBoxes().size(), 1u);
    EXPECT_THAT(LastBox().text, HasSubstr("Color.dat")) << "the failure's own text";
    EXPECT_EQ(LastBox().text.back(), '.');
    // Checked on both sides: the program asked for nothing, and nothing arrived on the bus.
    EXPECT_THAT(service_.requests, IsEmpty()) << "no request";
    EXPECT_THAT(logind_->Calls(), IsEmpty());
    EXPECT_FALSE(Terminated()) << "the application is not asked to end";
    Advance(1s);
    EXPECT_EQ(Form1->Label1.Caption(), sysutils::TimeToStr(Now())) << "the program goes on";
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, FailingClose, ::testing::Values(true, false),
                         [](const auto& row) { return std::string(row.param ? "FromAnAlarm" : "FromTheTray"); });

} // namespace
} // namespace tavenor::testing

int main(int argc, char** argv)
{
    // Set before the Qt application and the tests exist, so no connection can be opened earlier
    // with another address. The 1 replaces a value inherited from the environment.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", tavenor::testing::DeadBusAddress.c_str(), 1);
    // The real program calls logind from inside a running Qt application.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    // The application object lives on main's stack and so outlasts the whole test run.
    return RUN_ALL_TESTS();
}
