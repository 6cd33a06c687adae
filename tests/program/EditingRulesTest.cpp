// The main window's editing rules: what a time, date or lead field shows after a user's keys and
// spin arrows, and where the arrows put the focus.

#include <vector>

#include "AlarmEntry.h"
#include "platform/vcl/MessageBox.h"
#include "support/ProgramFixture.h"

namespace tavenor::testing {
namespace {

// Runs scripted user input against one number field of a running main window and compares the text
// the field ends up with. A table row names the field by member pointer and lists its steps; the
// parameterised test starts the program, hands the steps one by one to the function that performs
// them, and reads the field once at the end. Two separate tests cover what a final text cannot
// show: a failed conversion that reaches the error report, and the control that holds the focus
// after a spin click.
struct Step {
    enum Kind {
        TypeOver,   // tab into the field (selecting all) and type the characters one by one
        PasteWhole, // replace the whole text at once
        TypeAtEnd,  // type the characters at the end of the text
        TypeOverLastDigit,
        Up,         // the spin's arrows
        Down,
        KeyUp,      // the keyboard's arrows in the field
        KeyDown,
        Empty,      // select all and delete
        Leave,      // the focus goes to the message field
        PickUnit,   // the lead's unit list; text is the item index
    } kind;
    // The default lets rows write {S::Up} alone. The four typing and pasting kinds and PickUnit
    // read it; the other kinds ignore it.
    std::string text = {};
};

// One row of the table. The name becomes part of the test's name, so it must be unique and made of
// letters, digits and underscores. An empty step list checks what the first show itself wrote.
struct FieldCase {
    const char* name;
    // A member pointer, because the table is built before a form exists; the test applies it to
    // the running window.
    vcl::TEdit TForm1::*field;
    std::vector<Step> steps;
    const char* shown;
};

// Carries out one step on the field under test. Leave and PickUnit act on other controls of the
// form instead, and the field changes only as a consequence.
void Perform(TForm1& form, vcl::TEdit& edit, const Step& step)
{
    switch (step.kind) {
    case Step::TypeOver:
        // Tabbing in selects the old text, so the first typed character replaces it. Without that,
        // "24" would be added to the "10" already shown.
        edit.UserTabInto();
        edit.UserType(step.text);
        break;
    case Step::PasteWhole:
        Paste(edit, step.text);
        break;
    case Step::TypeAtEnd:
        edit.UserFocus();
        // A selection of length 0 starting at the text's length is a bare caret after the last
        // character.
        edit.SetSelection(static_cast<int>(edit.Text().size()), 0);
        edit.UserType(step.text);
        break;
    case Step::TypeOverLastDigit:
        edit.UserFocus();
        // Selects just the last character: in "2026" the start is 3 and the length 1, so typing 7
        // gives "2027". The field must not be empty, or the start would be -1.
        edit.SetSelection(static_cast<int>(edit.Text().size()) - 1, 1);
        edit.UserType(step.text);
        break;
    case Step::Up:
        // The arrows belong to the spin, which is reached through the field, so a row need not
        // name it.
        edit.Buddy()->UserClickUp();
        break;
    case Step::Down:
        edit.Buddy()->UserClickDown();
        break;
    case Step::KeyUp:
        edit.UserKeyDown(vcl::VirtualKey::Up);
        break;
    case Step::KeyDown:
        edit.UserKeyDown(vcl::VirtualKey::Down);
        break;
    case Step::Empty:
        edit.UserTabInto();
        edit.UserKeyDown(vcl::VirtualKey::Delete);
        break;
    case Step::Leave:
        // Minutes and seconds take their two-digit form when they lose the focus: a typed "7"
        // becomes "07" here and not before.
        form.Edit7.UserFocus();
        break;
    case Step::PickUnit:
        // The item index travels as text, so a PickUnit row must hold a number; std::stoi throws
        // on anything else.
        form.ComboBox3.UserPick(std::stoi(step.text));
        break;
    }
}

// Gives each table row a program of its own, so no row depends on what another left in the fields.
class FieldRuleTest : public ProgramFixture, public ::testing::WithParamInterface<FieldCase> {};

// Every row starts from the first show at Tuesday 22.12.2026 10:00:00, so the fields hold
// 10, 00, 00, 22, 12, 2026 and the lead its initial 0 in "minut".
TEST_P(FieldRuleTest, ShowsTheRuledText)
{
    Start();
    const FieldCase& c = GetParam();
    // Taken only after Start, when there is a form to apply the member pointer to.
    vcl::TEdit& edit = Main().*c.field;
    for (const Step& step : c.steps)
        Perform(Main(), edit, step);
    // Only the last text is compared. A row that needs an intermediate state checked needs a
    // second, shorter row, as with MinutesTyped60Gives0 and MinutesTyped60AndLeftShows00.
    EXPECT_EQ(edit.Text(), c.shown);
}

using S = Step;
constexpr auto Hours = &TForm1::Edit1;
constexpr auto Minutes = &TForm1::Edit2;
constexpr auto Seconds = &TForm1::Edit3;
constexpr auto Day = &TForm1::Edit4;
constexpr auto Month = &TForm1::Edit5;
constexpr auto Year = &TForm1::Edit6;
constexpr auto Lead = &TForm1::Edit8;

// A spin's range reaches one step past the valid values at both ends, and landing on such an outer
// step wraps. Hours typed as "30" are held at 24, which becomes 0; a year typed as "5" is held at
// 2003, which becomes 2100. Changing the lead's unit does not wrap: 24 minutes switched to hours
// stays 24, and Up leaves it there, while 45 becomes 23. Going back to minutes does not bring the
// 45 back. A typed 0 gives 59 after a 5, but changes nothing over the initial 0.
const FieldCase fieldCases[] = {
    {"FirstShowFillsHours", Hours, {}, "10"},
    {"FirstShowFillsMinutesWithTwoDigits", Minutes, {}, "00"},
    {"FirstShowFillsYear", Year, {}, "2026"},
    {"HoursUpAt23WrapsTo0", Hours, {{S::PasteWhole, "23"}, {S::Up}}, "0"},
    {"HoursDownAt0WrapsTo23", Hours, {{S::PasteWhole, "0"}, {S::Down}}, "23"},
    {"HoursKeyboardUpAt23WrapsTo0", Hours, {{S::PasteWhole, "23"}, {S::KeyUp}}, "0"},
    {"HoursKeyboardDownAt0WrapsTo23", Hours, {{S::PasteWhole, "0"}, {S::KeyDown}}, "23"},
    {"HoursUpShowsNoLeadingZero", Hours, {{S::PasteWhole, "4"}, {S::Up}}, "5"},
    {"HoursTyped24Gives0", Hours, {{S::TypeOver, "24"}}, "0"},
    {"HoursTyped30IsHeldAt24AndWraps", Hours, {{S::TypeOver, "30"}}, "0"},
    {"HoursPastedMinus1Gives23", Hours, {{S::PasteWhole, "-1"}}, "23"},
    {"HoursTypedMinusAloneFallsBackToThePosition", Hours, {{S::TypeOver, "-"}}, "10"},
    {"HoursEmptiedShowsTheLastPosition", Hours, {{S::PasteWhole, "7"}, {S::Empty}}, "7"},
    {"HoursLetterOverSelectionIsReplaced", Hours, {{S::TypeOver, "x"}}, "10"},
    {"HoursLetterAfterDigitIsReplaced", Hours, {{S::TypeOver, "1a"}}, "1"},
    {"MinutesUpAt59ShowsTwoZeros", Minutes, {{S::PasteWhole, "59"}, {S::Up}}, "00"},
    {"MinutesDownAt00Gives59", Minutes, {{S::PasteWhole, "59"}, {S::Up}, {S::Down}}, "59"},
    {"MinutesArrowsUpTo5Show05", Minutes, {{S::PasteWhole, "3"}, {S::Up}, {S::Up}}, "05"},
    {"MinutesArrowDownTo5Shows05", Minutes, {{S::PasteWhole, "6"}, {S::Down}}, "05"},
    {"MinutesKeyboardArrowTo5Shows05", Minutes, {{S::PasteWhole, "4"}, {S::KeyUp}}, "05"},
    {"MinutesTyped7IsAPlainNumber", Minutes, {{S::TypeOver, "7"}}, "7"},
    {"MinutesTyped7AndLeftShows07", Minutes, {{S::TypeOver, "7"}, {S::Leave}}, "07"},
    {"MinutesTyped12AndLeftStays", Minutes, {{S::TypeOver, "12"}, {S::Leave}}, "12"},
    {"MinutesTyped60Gives0", Minutes, {{S::TypeOver, "60"}}, "0"},
    {"MinutesTyped60AndLeftShows00", Minutes, {{S::TypeOver, "60"}, {S::Leave}}, "00"},
    {"MinutesLeftWith007Shows07", Minutes, {{S::PasteWhole, "7"}, {S::PasteWhole, "007"}, {S::Leave}}, "07"},
    {"MinutesPastedMinus1Gives59", Minutes, {{S::PasteWhole, "-1"}}, "59"},
    {"SecondsUpAt59ShowsTwoZeros", Seconds, {{S::PasteWhole, "59"}, {S::Up}}, "00"},
    {"SecondsDownAt0Gives59", Seconds, {{S::PasteWhole, "1"}, {S::Down}, {S::Down}}, "59"},
    {"SecondsTyped7AndLeftShows07", Seconds, {{S::TypeOver, "7"}, {S::Leave}}, "07"},
    {"SecondsEmptiedShowsTheLastPosition", Seconds, {{S::PasteWhole, "42"}, {S::Empty}}, "42"},
    {"DayUpAt31WrapsTo1", Day, {{S::PasteWhole, "31"}, {S::Up}}, "1"},
    {"DayDownAt1WrapsTo31", Day, {{S::PasteWhole, "1"}, {S::Down}}, "31"},
    {"DayTyped0Gives31", Day, {{S::TypeOver, "0"}}, "31"},
    {"DayTyped32Gives1", Day, {{S::TypeOver, "32"}}, "1"},
    {"DayLetterIsReplaced", Day, {{S::TypeOver, "q"}}, "22"},
    {"MonthUpAt12WrapsTo1", Month, {{S::PasteWhole, "12"}, {S::Up}}, "1"},
    {"MonthDownAt1WrapsTo12", Month, {{S::PasteWhole, "1"}, {S::Down}}, "12"},
    {"MonthTyped13Gives1", Month, {{S::TypeOver, "13"}}, "1"},
    {"MonthEmptiedShowsTheLastPosition", Month, {{S::Empty}}, "12"},
    {"YearUpAt2100WrapsTo2004", Year, {{S::PasteWhole, "2100"}, {S::Up}}, "2004"},
    {"YearDownAt2004WrapsTo2100", Year, {{S::PasteWhole, "2004"}, {S::Down}}, "2100"},
    {"YearUpIsWrittenWithoutSeparator", Year, {{S::Up}}, "2027"},
    {"YearPasted2101Gives2004", Year, {{S::PasteWhole, "2101"}}, "2004"},
    {"YearPasted2003Gives2100", Year, {{S::PasteWhole, "2003"}}, "2100"},
    {"YearOneDigitOverTheSelectionIsHeldAt2003AndWraps", Year, {{S::TypeOver, "5"}}, "2100"},
    {"YearOvertypingItsLastDigit", Year, {{S::TypeOverLastDigit, "7"}}, "2027"},
    {"YearEmptiedShowsTheLastPosition", Year, {{S::Empty}}, "2026"},
    {"LeadInitialZeroStays", Lead, {}, "0"},
    {"LeadInitialZeroStaysWhenTheUnitChanges", Lead, {{S::PickUnit, "0"}}, "0"},
    {"LeadUpAt59WrapsTo1", Lead, {{S::PasteWhole, "59"}, {S::Up}}, "1"},
    {"LeadDownAt1WrapsTo59", Lead, {{S::PasteWhole, "1"}, {S::Down}}, "59"},
    {"LeadKeyboardUpAt59WrapsTo1", Lead, {{S::PasteWhole, "59"}, {S::KeyUp}}, "1"},
    {"LeadUpFromTheInitialZeroGives1", Lead, {{S::Up}}, "1"},
    {"LeadTyped0OverTheInitialZeroChangesNothing", Lead, {{S::TypeOver, "0"}}, "0"},
    {"LeadTyped0GivesTheHighest", Lead, {{S::PasteWhole, "5"}, {S::TypeOver, "0"}}, "59"},
    {"LeadTyped75IsHeldAt60AndWrapsTo1", Lead, {{S::TypeOver, "75"}}, "1"},
    {"LeadMayStayEmpty", Lead, {{S::PasteWhole, "5"}, {S::Empty}}, ""},
    {"LeadLetterIsReplaced", Lead, {{S::PasteWhole, "5"}, {S::TypeAtEnd, "x"}}, "5"},
    {"LeadHoursUpAt23WrapsTo1", Lead, {{S::PickUnit, "2"}, {S::PasteWhole, "23"}, {S::Up}}, "1"},
    {"LeadHoursDownAt1WrapsTo23", Lead, {{S::PickUnit, "2"}, {S::PasteWhole, "1"}, {S::Down}}, "23"},
    {"LeadHoursTyped0GivesTheHighest", Lead, {{S::PickUnit, "2"}, {S::PasteWhole, "5"}, {S::TypeOver, "0"}}, "23"},
    {"LeadSwitchedToHoursWith45Shows23", Lead, {{S::PasteWhole, "45"}, {S::PickUnit, "2"}}, "23"},
    {"LeadSwitchedToHoursWith24Keeps24", Lead, {{S::PasteWhole, "24"}, {S::PickUnit, "2"}}, "24"},
    {"LeadSwitchedToHoursWith24StaysAtTheTop", Lead, {{S::PasteWhole, "24"}, {S::PickUnit, "2"}, {S::Up}}, "24"},
    {"LeadSwitchedBackToMinutesKeepsTheNumber", Lead, {{S::PasteWhole, "45"}, {S::PickUnit, "2"}, {S::PickUnit, "1"}}, "23"},
    {"LeadSwitchedBackToMinutesCountsPast24", Lead,
     {{S::PasteWhole, "24"}, {S::PickUnit, "2"}, {S::PickUnit, "1"}, {S::Up}}, "25"},
    {"LeadInSecondsRunsTo59", Lead, {{S::PickUnit, "0"}, {S::PasteWhole, "59"}, {S::Up}}, "1"},
};

// Names each test after its row, so a failure reports the rule and not just an index.
INSTANTIATE_TEST_SUITE_P(MainWindow, FieldRuleTest, ::testing::ValuesIn(fieldCases),
                         [](const ::testing::TestParamInfo<FieldCase>& row) { return std::string(row.param.name); });

class EditingRulesTest : public ProgramFixture {};

// Picking a unit first sets the spin's new maximum and then converts the text. With an empty field
// the second part fails, so the new range and the picked item remain beside the empty text.
TEST_F(EditingRulesTest, PickingHoursWithAnEmptyLeadGoesToTheDefaultReport)
{
    Start();
    Main().Edit8.UserTabInto();
    Main().Edit8.UserKeyDown(vcl::VirtualKey::Delete);
    // Announced before the pick, because the error is raised while the pick is being handled.
    ExpectError("'' is not a valid integer value.");
    Main().ComboBox3.UserPick(2);
    EXPECT_EQ(Main().Edit8.Text(), "") << "the field keeps its text";
    EXPECT_EQ(Main().UpDown7.Max(), 24) << "the range changed before the conversion failed";
    EXPECT_EQ(Main().ComboBox3.ItemIndex(), 2);
}

TEST_F(EditingRulesTest, ASpinArrowPutsTheFocusInItsField)
{
    Start();
    // Each spin is paired with the field its arrows must focus. UpDown7 is absent because it
    // behaves differently and is checked after the loop.
    const std::pair<vcl::TUpDown TForm1::*, vcl::TEdit TForm1::*> spins[] = {
        {&TForm1::UpDown1, &TForm1::Edit1}, {&TForm1::UpDown2, &TForm1::Edit2}, {&TForm1::UpDown3, &TForm1::Edit3},
        {&TForm1::UpDown4, &TForm1::Edit4}, {&TForm1::UpDown5, &TForm1::Edit5}, {&TForm1::UpDown6, &TForm1::Edit6},
    };
    for (const auto& [spin, field] : spins) {
        // The focus is moved away before each click; otherwise the check after the Down click
        // would pass on the focus left by the Up click.
        Main().Edit7.UserFocus();
        (Main().*spin).UserClickUp();
        EXPECT_EQ(Main().ActiveControl(), &(Main().*field)) << (Main().*field).Hint();
        Main().Edit7.UserFocus();
        (Main().*spin).UserClickDown();
        EXPECT_EQ(Main().ActiveControl(), &(Main().*field)) << (Main().*field).Hint();
    }
    // The lead's spin has no rules of its own: its arrows leave the focus where it was.
    Main().Edit7.UserFocus();
    Main().UpDown7.UserClickUp();
    EXPECT_EQ(Main().ActiveControl(), &Main().Edit7);
    // The step from 0 to 1 shows that the click did reach the spin, so the unchanged focus is not
    // just the result of a click that did nothing.
    EXPECT_EQ(Main().Edit8.Text(), "1");
}

} // namespace
} // namespace tavenor::testing
