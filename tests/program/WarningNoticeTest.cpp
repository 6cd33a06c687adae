// The desktop notice beside the warning dialog, on the headless program: it comes with the
// dialog, says what the dialog says, brings the dialog to the front when the user asks, and goes
// when the dialog goes, whichever way that is.

#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <string>

#include "app/Warning.h"
#include "platform/vcl/MessageBox.h"
#include "program/DirectArming.h"
#include "support/ProgramFixture.h"

namespace tavenor::testing {
namespace {

class WarningNoticeTest : public ProgramFixture {
protected:
    void AtElapsed(std::chrono::milliseconds sinceStart, std::function<void()> action)
    {
        platform.loop.At(sinceStart - Elapsed(), std::move(action));
    }
    std::chrono::milliseconds Elapsed() { return platform.loop.MonotonicNow().time_since_epoch(); }
    static bool WarningOpen() { return Form2->Visible() && Form2->InModalWait(); }
    std::vector<headless::FakeDesktopNotices::Shown> OpenNotices() const { return platform.notices.Open(); }
};

TEST(WarningNoticeText, LaysTheLeadIntoTheSentencesRunOfBlanks)
{
    struct Row {
        const char* name;
        std::string sentence;
        const char* lead;
        const char* text;
    };
    const Row rows[] = {
        {"power off", *WarningSentence(atPowerOff), "0:05:00", "Upozornění: za 0:05:00 bude vypnut počítač"},
        {"notice", *WarningSentence(atNotice), "0:00:10", "Upozornění: za 0:00:10 vyprší čas alarmu"},
        {"a sentence without the run stays as it is", "Upozornění", "0:01:00", "Upozornění"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(WarningNoticeText(row.sentence, row.lead), row.text) << row.name;
}

TEST_F(WarningNoticeTest, ComesWithTheDialogAndSaysItsSentence)
{
    Start();
    ArmDirectly(DirectAlarm(atPowerOff, 20200ms, 10s));
    EXPECT_THAT(platform.notices.Notices(), ::testing::IsEmpty()) << "no notice before the warning";
    bool checked = false;
    AtElapsed(10600ms, [&] {
        ASSERT_TRUE(WarningOpen());
        const auto open = OpenNotices();
        ASSERT_EQ(open.size(), 1u) << "one notice stands beside the open dialog";
        EXPECT_EQ(open[0].notice.summary, "Tavenor");
        EXPECT_EQ(open[0].notice.body, "Upozornění: za 0:00:10 bude vypnut počítač");
        EXPECT_EQ(open[0].notice.actionLabel, "Zobrazit");
        EXPECT_EQ(open[0].notice.secondActionLabel, "Odložit o 5 minut");
        EXPECT_EQ(open[0].notice.thirdActionLabel, "Zrušit alarm");
        checked = true;
        Form2->BitBtn1.UserClick();
    });
    Advance(11s);
    ASSERT_TRUE(checked);
    EXPECT_THAT(OpenNotices(), ::testing::IsEmpty()) << "OK closes the dialog and withdraws the notice";
    ASSERT_EQ(platform.notices.Notices().size(), 1u) << "the warning opened once, so one notice";
}

TEST_F(WarningNoticeTest, AKindOutsideTheListSaysTheSentenceTheDialogKeeps)
{
    Start();
    ArmDirectly(DirectAlarm(atNotice, 20200ms, 10s));
    AtElapsed(10600ms, [] { Form2->BitBtn1.UserClick(); });
    Advance(21s);
    ASSERT_TRUE(Form3->Visible());
    Form3->Hide();
    ArmDirectly(DirectAlarm(7, 20200ms, 4s));
    bool checked = false;
    AtElapsed(Elapsed() + 16600ms, [&] {
        ASSERT_TRUE(WarningOpen());
        ASSERT_EQ(OpenNotices().size(), 1u);
        EXPECT_EQ(OpenNotices()[0].notice.body, "Upozornění: za 0:00:04 vyprší čas alarmu")
            << "the previous warning's sentence, as in the dialog";
        checked = true;
        Form2->BitBtn1.UserClick();
    });
    Advance(17s);
    EXPECT_TRUE(checked);
}

struct WayOut {
    const char* name;
    // Sets up the boxes the way out asks, then returns what closes the dialog.
    std::function<std::function<void()>(WarningNoticeTest&)> prepare;
    bool alarmComes;
};

// Every way the dialog goes takes the notice with it.
class EachWayOut : public WarningNoticeTest, public ::testing::WithParamInterface<WayOut> {
public:
    void ExpectCancelQuestion(int answer)
    {
        ExpectBox("Zrušení alarmu", "Opravdu chcete zrušit alarm?", vcl::MB_ICONQUESTION | vcl::MB_YESNO, answer);
    }
    void ExpectCancelledBox() { ExpectBox("Zrušení alarmu", "Alarm byl zrušen.", vcl::MB_ICONINFORMATION); }
    bool ChooseNoticeCancel() { return platform.notices.ChooseThirdActionOfLast(); }
};

const WayOut waysOut[] = {
    {"Ok", [](WarningNoticeTest&) { return [] { Form2->BitBtn1.UserClick(); }; }, true},
    {"CloseBox", [](WarningNoticeTest&) { return [] { Form2->UserCloseBox(); }; }, true},
    {"CancelAnsweredYes",
     [](WarningNoticeTest& test) {
         static_cast<EachWayOut&>(test).ExpectCancelQuestion(vcl::IDYES);
         return [] { Form2->BitBtn2.UserClick(); };
     },
     false},
    {"CancelAnsweredNo",
     [](WarningNoticeTest& test) {
         static_cast<EachWayOut&>(test).ExpectCancelQuestion(vcl::IDNO);
         return [] { Form2->BitBtn2.UserClick(); };
     },
     true},
    {"TrayCancel",
     [](WarningNoticeTest& test) {
         static_cast<EachWayOut&>(test).ExpectCancelQuestion(vcl::IDYES);
         static_cast<EachWayOut&>(test).ExpectCancelledBox();
         return [] { Form1->Zruitalarm1.UserClick(); };
     },
     false},
    // The notice's own "Zrušit alarm" asks and says as the tray's item does.
    {"NoticeCancel",
     [](WarningNoticeTest& test) {
         static_cast<EachWayOut&>(test).ExpectCancelQuestion(vcl::IDYES);
         static_cast<EachWayOut&>(test).ExpectCancelledBox();
         return [&test] { EXPECT_TRUE(static_cast<EachWayOut&>(test).ChooseNoticeCancel()); };
     },
     false},
    // Nothing is done: the alarm fires at its instant and hides the dialog.
    {"AlarmFires", [](WarningNoticeTest&) { return [] {}; }, true},
};

TEST_P(EachWayOut, WithdrawsTheNotice)
{
    Start();
    ArmDirectly(DirectAlarm(atNotice, 20200ms, 10s));
    const std::function<void()> closeIt = GetParam().prepare(*this);
    AtElapsed(10600ms, [&] {
        ASSERT_TRUE(WarningOpen());
        ASSERT_EQ(OpenNotices().size(), 1u);
        closeIt();
    });
    AtElapsed(20000ms, [&] {
        EXPECT_EQ(OpenNotices().size(), WarningOpen() ? 1u : 0u) << "the notice stands while the dialog does";
    });
    Advance(21s);
    EXPECT_FALSE(Form2->Visible());
    EXPECT_THAT(OpenNotices(), ::testing::IsEmpty()) << "the notice goes with the dialog";
    EXPECT_FALSE(platform.notices.ChooseActionOfLast()) << "a withdrawn notice has no action left";
    EXPECT_EQ(Form3->Visible(), GetParam().alarmComes) << "the alarm comes unless the way out cancelled it";
}

INSTANTIATE_TEST_SUITE_P(Ways, EachWayOut, ::testing::ValuesIn(waysOut),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(WarningNoticeTest, ItsActionBringsTheDialogBackToTheFront)
{
    Start();
    ArmDirectly(DirectAlarm(atStandby, 20200ms, 10s));
    bool chosen = false;
    AtElapsed(10600ms, [] { Form2->UserMinimize(); });
    AtElapsed(11100ms, [&] {
        ASSERT_EQ(Form2->WindowState(), vcl::TWindowState::wsMinimized);
        chosen = platform.notices.ChooseActionOfLast();
    });
    AtElapsed(11300ms, [] {
        EXPECT_TRUE(WarningOpen()) << "the dialog still waits for the user";
        EXPECT_EQ(Form2->WindowState(), vcl::TWindowState::wsNormal) << "\"Zobrazit\" brings it back to the front";
        Form2->BitBtn1.UserClick();
    });
    Advance(12s);
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(Main().Record().Armed) << "choosing the action decides nothing about the alarm";
}

TEST_F(WarningNoticeTest, WithoutADesktopForNoticesTheWarningIsTheSame)
{
    os::Install<os::DesktopNotices>(nullptr);
    Start();
    ArmDirectly(DirectAlarm(atNotice, 20200ms, 10s));
    bool opened = false;
    AtElapsed(10600ms, [&] {
        opened = WarningOpen();
        EXPECT_EQ(Form2->Label2.Caption(), "0:00:10");
        Form2->BitBtn1.UserClick();
    });
    Advance(21s);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(Form3->Visible()) << "the alarm fires after the warning as ever";
    EXPECT_THAT(platform.notices.Notices(), ::testing::IsEmpty());
    os::Install<os::DesktopNotices>(&platform.notices);
}

} // namespace
} // namespace tavenor::testing
