// The main window's first-show sequence: its order, what a failing step leaves pending, and the
// time and date fields it fills.

#include <stdexcept>
#include <vector>

#include "platform/vcl/Application.h"
#include "SavedStateSupport.h"
#include "store/FirstShow.h"

namespace tavenor::testing {
namespace {

using sysutils::EncodeDate;
using sysutils::EncodeTime;

// Records the steps as they run; the step named `failAt` throws.
class LoggingSteps : public FirstShowSteps {
public:
    // Entries are added before a step can throw, so a failing step is the last one logged.
    std::vector<std::string> log;
    // Matched against the start of an entry; empty means that no step fails.
    std::string failAt;

    void LoadNameDays() override { Step("LoadNameDays"); }
    void RestoreSavedAlarm() override { Step("RestoreSavedAlarm"); }
    void FillTimeAndDateFields(int& day, int& month) override
    {
        // Logged first, so a failure here leaves the caller's day and month unset, as when the
        // real fields could not be filled.
        Step("FillTimeAndDateFields");
        // The two values differ, so a swapped day and month would show up as 12.24 in the name-day
        // entry.
        day = 24;
        month = 12;
    }
    void LoadColour() override { Step("LoadColour"); }
    void SetFirstShowNameDay(int day, int month) override
    {
        Step("SetFirstShowNameDay " + std::to_string(day) + "." + std::to_string(month));
    }
    void BindApplicationEvents() override { Step("BindApplicationEvents"); }
    void SyncColourList() override { Step("SyncColourList"); }
    void FocusFirstField() override { Step("FocusFirstField"); }

private:
    void Step(const std::string& name)
    {
        log.push_back(name);
        // rfind with position 0 tests for a prefix, so "SetFirstShowNameDay" also matches the
        // entry "SetFirstShowNameDay 24.12". The empty check is needed because an empty prefix
        // matches every entry.
        if (!failAt.empty() && name.rfind(failAt, 0) == 0)
            throw std::runtime_error("step failed");
    }
};

// The name-day entry carries the values set by FillTimeAndDateFields, so it can only match when
// that step ran earlier and its results were passed on.
const std::vector<std::string> WholeSequence = {
    "LoadNameDays",          "RestoreSavedAlarm", "FillTimeAndDateFields", "LoadColour",
    "SetFirstShowNameDay 24.12", "BindApplicationEvents", "SyncColourList", "FocusFirstField",
};

TEST(RunShowSequenceTest, TheFirstShowRunsEveryStepInOrderAndLaterShowsOnlyFocus)
{
    vcl::TComponent flag(nullptr);
    // A Tag of 2 marks the first show as pending; a completed sequence sets it to 0.
    flag.SetTag(2);
    LoggingSteps steps;
    RunShowSequence(flag, steps);
    EXPECT_EQ(steps.log, WholeSequence) << "the day and month of the fields reach the name-day step";
    EXPECT_EQ(flag.Tag(), 0);

    // Emptied so that the second comparison sees only what the later show ran.
    steps.log.clear();
    RunShowSequence(flag, steps);
    EXPECT_EQ(steps.log, std::vector<std::string>{"FocusFirstField"});
}

TEST(RunShowSequenceTest, AFailingStepLeavesTheRestAndTheFlagForTheNextShow)
{
    // Runs over every step but the last. FocusFirstField is left out: it is the one step that
    // later shows run as well.
    for (std::size_t failing = 0; failing + 1 < WholeSequence.size(); ++failing) {
        // Cuts the arguments off an entry: "SetFirstShowNameDay 24.12" gives
        // "SetFirstShowNameDay". Without a space, find returns npos and the whole entry is kept.
        const std::string name = WholeSequence[failing].substr(0, WholeSequence[failing].find(' '));
        SCOPED_TRACE(name);
        vcl::TComponent flag(nullptr);
        flag.SetTag(2);
        LoggingSteps steps;
        steps.failAt = name;
        EXPECT_THROW(RunShowSequence(flag, steps), std::runtime_error) << "the failure reaches the report";
        // The + 1 includes the failing step itself: with failing at 2, the first three entries are
        // expected.
        const std::vector<std::string> ran(WholeSequence.begin(), WholeSequence.begin() + failing + 1);
        EXPECT_EQ(steps.log, ran) << "nothing after the failing step, not even the focus";
        EXPECT_EQ(flag.Tag(), 2) << "the first show is still pending";

        steps.log.clear();
        // The same flag and steps are used for the retry; only the failure is taken away.
        steps.failAt.clear();
        RunShowSequence(flag, steps);
        EXPECT_EQ(steps.log, WholeSequence) << "the next show runs the whole sequence again";
        EXPECT_EQ(flag.Tag(), 0);
    }
}

class FirstShowTest : public SavedStateTest {};

TEST_F(FirstShowTest, TheFieldsShowTheClockWithTwoDigitMinutesAndSecondsOnly)
{
    KeepSavedColour(); // its runs end without the close
    const struct {
        const char* name;
        int year, month, day, hour, minute, second;
        // In the order Edit1 to Edit6, which is hours, minutes, seconds, day, month, year, while
        // the numbers before it start with the year.
        const char* edits[6];
    } cases[] = {
        {"small values", 2027, 3, 4, 7, 5, 9, {"7", "05", "09", "4", "3", "2027"}},
        {"midnight", 2027, 1, 1, 0, 0, 0, {"0", "00", "00", "1", "1", "2027"}},
        {"two-digit values", 2026, 11, 15, 23, 42, 30, {"23", "42", "30", "15", "11", "2026"}},
        {"ten", 2028, 10, 10, 10, 10, 10, {"10", "10", "10", "10", "10", "2028"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before Start, because the fields are filled from the clock during the first show.
        SetClock(EncodeDate(c.year, c.month, c.day) + EncodeTime(c.hour, c.minute, c.second, 0));
        Start();
        const vcl::TEdit* edits[6] = {&Main().Edit1, &Main().Edit2, &Main().Edit3,
                                      &Main().Edit4, &Main().Edit5, &Main().Edit6};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(edits[i]->Text(), c.edits[i]) << "Edit" << i + 1;
        // Ends this run so that the next case gets a first show of its own; a later show would
        // only move the focus.
        Stop();
    }
}

TEST_F(FirstShowTest, EveryShowPutsTheFocusInTheHours)
{
    Start();
    EXPECT_EQ(Main().ActiveControl(), &Main().Edit1);
    // Moves the focus away first, so finding it in the hours again can only come from the second
    // show.
    Main().Edit4.UserTabInto();
    ASSERT_EQ(Main().ActiveControl(), &Main().Edit4);
    HideAndShowAgain();
    EXPECT_EQ(Main().ActiveControl(), &Main().Edit1);
}

TEST_F(FirstShowTest, AFailedFirstShowBindsNothingAndTheRetryRefillsTheFields)
{
    // The text is not a number, so the colour step fails: after the fields are filled, but before
    // the events are bound and the focus is set.
    WriteFile(ProgramFolderFile("Color.dat"), "?");
    ExpectError("'?' is not a valid integer value.");
    Start();
    EXPECT_EQ(Main().Edit1.Text(), "10") << "the fields were filled before the colour failed";
    EXPECT_FALSE(vcl::Application->OnMinimize) << "the application events wait for the retry";
    EXPECT_FALSE(vcl::Application->OnRestore);
    EXPECT_NE(Main().ActiveControl(), &Main().Edit1) << "the focus step did not run";

    // The typed 5 and the clock's extra hour make the outcomes distinct: 5 would mean the field
    // was left alone, 10 that an old time was used, and 11 that the clock was read again.
    Main().Edit1.UserSetText("5");
    Advance(1h);
    // Gives the colour step a valid number, so the retry can get past the point where the first
    // show stopped.
    WriteFile(ProgramFolderFile("Color.dat"), "15780518");
    HideAndShowAgain();
    // BitBtn2's Tag is the first-show flag of the real window; 0 means the sequence has completed.
    EXPECT_EQ(Main().BitBtn2.Tag(), 0);
    EXPECT_EQ(Main().Edit1.Text(), "11") << "the retry fills the fields from the clock again";
    EXPECT_TRUE(vcl::Application->OnMinimize);
    EXPECT_TRUE(vcl::Application->OnRestore);
    EXPECT_EQ(Main().ActiveControl(), &Main().Edit1);
    EXPECT_EQ(Main().Label15.Caption(), "Svátek má Šimon") << "22 December in the real names.dat";
}

} // namespace
} // namespace tavenor::testing
