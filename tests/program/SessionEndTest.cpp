// The end of the desktop session and of the process (the backend's EndSession): the program
// stores what the tray's "Konec" stores and ends, whatever box or dialog is open; a save request
// stores and runs on; a failing store goes to standard error and ends nothing early.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "app/AlarmEngine.h"
#include "platform/os/HiveStore.h"
#include "platform/os/Utf8Path.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MessageBox.h"
#include "SavedStateSupport.h"

namespace tavenor::testing {
namespace {

using sysutils::OneMinute;
using namespace std::chrono_literals;

class SessionEndTest : public TuesdayMorningTest {
protected:

    static void EndTheSession() { vcl::Application->EndSession(vcl::AfterStoring::End); }

    // Ends the session in the middle of what `openSomething` leaves open; true when it was open.
    bool EndTheSessionWhile(const std::function<void(const std::function<void()>&)>& openSomething)
    {
        bool ended = false;
        openSomething([&ended] {
            EndTheSession();
            ended = true;
        });
        return ended;
    }
};

TEST_F(SessionEndTest, AnArmedAlarmClockIsStoredAndTheProgramEndsWhateverIsOpen)
{
    const sysutils::TDateTime at = TuesdayTenAm + 30 * OneMinute;
    struct Row {
        const char* name;
        // Opens something, and calls `end` from inside it.
        std::function<void(const std::function<void()>&)> open;
    };
    const Row rows[] = {
        {"nothing open",
         [](const std::function<void()>& end) { end(); }},
        {"the tray's cancel question, which the user would answer Yes",
         [this](const std::function<void()>& end) {
             headless::ExpectedBox box;
             box.caption = CancelCaption;
             box.text = CancelQuestion;
             box.flags = vcl::MB_ICONQUESTION | vcl::MB_YESNO;
             box.answer = vcl::IDYES;
             box.hold = 1min;
             box.whileOpen = end;
             platform.user.ExpectBox(std::move(box));
             Main().Zruitalarm1.UserClick();
         }},
        {"the warning dialog",
         [this, at](const std::function<void()>& end) {
             // The warning opens five minutes ahead, at 10:25.
             platform.loop.At(std::chrono::milliseconds(static_cast<std::int64_t>((at - 5 * OneMinute - Now()) * 86400000)) + 2s,
                                   [end] {
                                       ASSERT_TRUE(Form2->Visible() && Form2->InModalWait()) << "the warning is open";
                                       end();
                                   });
             Advance(26min);
         }},
        {"the about dialog",
         [this](const std::function<void()>& end) {
             platform.loop.At(100ms, [end] {
                 ASSERT_TRUE(Form4->InModalWait());
                 end();
             });
             Main().Oaplikaci1.UserClick();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BeginHiveAgain();
        SetClock(TuesdayTenAm);
        Start();
        ArmClockAlarm(at, "Vstávej", 5);
        std::filesystem::remove(os::PathFromUtf8(ProgramFolderFile("Color.dat")));
        const AlarmRecord armed = Main().Record();

        EXPECT_TRUE(EndTheSessionWhile([&](const std::function<void()>& end) { row.open(end); }));
        EXPECT_FALSE(Form2->InModalWait() || Form4->InModalWait()) << "no wait outlives the end";
        ASSERT_TRUE(vcl::Application->Terminated()) << "the program ends";
        EXPECT_TRUE(platform.user.AllBoxesShown());
        EXPECT_TRUE(Main().Record().Armed) << "no answer the user did not give changed the alarm";

        EXPECT_TRUE(Hive().ReadBool("Alarm")) << "the armed alarm is stored";
        EXPECT_EQ(Hive().ReadFloat("Kdy"), armed.AlarmAt);
        EXPECT_EQ(Hive().ReadString("Zprava"), "Vstávej");
        EXPECT_TRUE(std::filesystem::exists(os::PathFromUtf8(ProgramFolderFile("Color.dat")))) << "and so is the colour";

        Restart();
        EXPECT_TRUE(Main().Record().Armed) << "the next start restores it";
        EXPECT_EQ(Main().Record().AlarmAt, armed.AlarmAt);
        Stop();
    }
}

TEST_F(SessionEndTest, AFailingStoreIsReportedOnStandardErrorAndTheProgramStillEnds)
{
    Start();
    ArmClockAlarm(TuesdayTenAm + 30 * OneMinute, "Vstávej");
    os::SetHiveFaultForTesting(os::HiveFault{os::HiveFaultStep::WriteTemporary, 1});

    ::testing::internal::CaptureStderr();
    EndTheSession();
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(vcl::Application->Terminated()) << "nobody is there to answer a box: the program ends";
    EXPECT_TRUE(platform.user.ShownBoxes().empty()) << "no box is shown";
    EXPECT_EQ(said, "Tavenor: Failed to set data for 'Alarm'.\n");
}

TEST_F(SessionEndTest, ASaveRequestStoresAndTheProgramRunsOnAsBefore)
{
    Start();
    const sysutils::TDateTime at = TuesdayTenAm + 30 * OneMinute;
    ArmClockAlarm(at, "Vstávej");

    vcl::Application->EndSession(vcl::AfterStoring::RunOn);

    EXPECT_FALSE(vcl::Application->Terminated()) << "the session goes on, and so does the program";
    EXPECT_FALSE(vcl::Application->Unattended()) << "boxes are answered by the user again";
    EXPECT_TRUE(Hive().ReadBool("Alarm"));
    EXPECT_NEAR(Hive().ReadFloat("Kdy"), at, 1e-9);
    EXPECT_TRUE(Main().Record().Armed) << "the alarm stays armed";

    ExpectBox(CancelCaption, CancelQuestion, vcl::MB_ICONQUESTION | vcl::MB_YESNO, vcl::IDYES);
    ExpectBox(CancelCaption, "Alarm byl zrušen.", vcl::MB_ICONINFORMATION);
    Main().Zruitalarm1.UserClick();
    EXPECT_FALSE(Main().Record().Armed) << "a later box is the user's again";
}

TEST_F(SessionEndTest, OnceEndingAFurtherRequestDoesNothing)
{
    Start();
    ArmClockAlarm(TuesdayTenAm + 30 * OneMinute, "Vstávej");
    int stores = 0;
    vcl::Application->OnEndSession = [&stores](vcl::TComponent*) { ++stores; };

    EndTheSession();
    EndTheSession(); // SIGTERM after the session manager's end, say
    vcl::Application->EndSession(vcl::AfterStoring::RunOn);

    EXPECT_EQ(stores, 1);
}

} // namespace
} // namespace tavenor::testing
