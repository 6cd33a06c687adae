// Start-up, the first show and the tick, on the headless program.

#include "app/TrayHint.h"
#include "platform/vcl/Application.h"
#include "support/ProgramFixture.h"

namespace tavenor::testing {
namespace {

// Unlike the session tests, this fixture is used without a preset morning, so a test that depends
// on the time sets the clock itself before Start.
class StartupTest : public ProgramFixture {};

TEST_F(StartupTest, CreatesTheFourWindowsInOrderWithTheMainWindowShown)
{
    Start();
    ASSERT_NE(Form1, nullptr);
    ASSERT_NE(Form2, nullptr);
    ASSERT_NE(Form3, nullptr);
    ASSERT_NE(Form4, nullptr);
    EXPECT_EQ(vcl::Application->Title(), "Tavenor");
    EXPECT_EQ(vcl::Application->MainForm(), Form1) << "the first window created becomes the main window";
    const auto& forms = vcl::Application->Forms();
    ASSERT_EQ(forms.size(), 4u);
    // The creation order is not the order of the names: Form3 comes before Form2.
    EXPECT_EQ(forms[1].get(), Form3) << "the message dialog is created second";
    EXPECT_EQ(forms[2].get(), Form2) << "the warning dialog third";
    EXPECT_TRUE(Form1->Visible());
    EXPECT_FALSE(Form2->Visible());
    EXPECT_FALSE(Form3->Visible());
    EXPECT_EQ(Form1->BitBtn2.Tag(), 0) << "a completed first show clears FirstShowPending";
    EXPECT_EQ(Form1->ActiveControl(), &Form1->Edit1) << "every show puts the focus in the hours";
}

TEST_F(StartupTest, TheTickUpdatesTheClockAndTheHintEveryHalfSecond)
{
    // A TDateTime counts days from 30.12.1899, with the time of day as the fraction: 46378 is the
    // date and 10/24 the hour.
    SetClock(46378.0 + 10 * sysutils::OneHour); // Tuesday 22.12.2026 10:00:00
    Start();
    // The clock now stands at 10:00:00.5 and the label still reads 10:00:00, so fractions are cut
    // off, not rounded. One second more gives 10:00:01.5, shown as 10:00:01.
    Advance(500ms);
    EXPECT_EQ(Form1->Label1.Caption(), "10:00:00");
    EXPECT_EQ(Form1->Label2.Caption(), "úterý  22.12.2026");
    EXPECT_EQ(Form1->ikona.Hint(), ProductText);
    Advance(1s);
    EXPECT_EQ(Form1->Label1.Caption(), "10:00:01");
}

} // namespace
} // namespace tavenor::testing
