// The main window's controls beyond the number fields: which controls the lists and check boxes
// enable, where Enter moves the focus, the file dialog of "Hledat", and the names a screen reader
// announces.

#include <functional>
#include <vector>

#include "AlarmEntry.h"
#include "support/ProgramFixture.h"

namespace tavenor::testing {
namespace {

// Acts on the running main window as a user would and checks the state of its controls afterwards:
// enabled or not, focused, selected, filled from a file dialog, or named for a screen reader. Most
// tests walk a table whose rows name controls by pointer into the one form, so the tables are
// built after the program has started. Where a row carries an action, that action changes the
// window for all later rows too, so such rows cannot be reordered or removed on their own. File
// dialogs are answered in advance and recorded, which lets a test check how they were opened.
class MainWindowControlsTest : public ProgramFixture {};

// The enabling rules: each row is what the user does and the enabled state of the controls it
// governs afterwards; the rows run in order on one window.
TEST_F(MainWindowControlsTest, ControlsThatBelongTogetherAreEnabledTogether)
{
    Start();
    TForm1& f = Main();
    // Returns the controls that the mode list switches as one group, labels and spins included, so
    // a control forgotten by the enabling code fails by itself.
    const auto dateControls = [](TForm1& form) {
        return std::vector<vcl::TControl*>{&form.Label7, &form.Label8, &form.Label9, &form.Label10, &form.Edit4,
                                           &form.Edit5,  &form.Edit6,  &form.UpDown4, &form.UpDown5, &form.UpDown6};
    };
    const auto messageControls = [](TForm1& form) { return std::vector<vcl::TControl*>{&form.Label16, &form.Edit7}; };
    const auto leadControls = [](TForm1& form) {
        return std::vector<vcl::TControl*>{&form.Edit8, &form.UpDown7, &form.ComboBox3, &form.Label13};
    };
    // A path field and its Hledat button form one group: neither is enabled without the other.
    const auto alarmSoundControls = [](TForm1& form) { return std::vector<vcl::TControl*>{&form.Edit9, &form.BitBtn4}; };
    const auto warningSoundControls = [](TForm1& form) {
        return std::vector<vcl::TControl*>{&form.Edit10, &form.BitBtn5};
    };
    // The action runs first, then every governed control must have the one expected state.
    struct Row {
        const char* name;
        std::function<void()> act;
        std::vector<vcl::TControl*> governed;
        bool enabled;
    };
    // The check boxes toggle, so a row's result depends on the clicks before it: Upozornit starts
    // ticked, the first click greys the lead and the second restores it. Rows with an empty action
    // check the state as it stands, either at the start or, after Zvuk alarmu is ticked, to show
    // that the other sound row was not touched.
    const Row rows[] = {
        {"initially the date is enabled", [] {}, dateControls(f), true},
        {"initially the message is enabled", [] {}, messageControls(f), true},
        {"initially the lead is enabled", [] {}, leadControls(f), true},
        {"initially the alarm sound is disabled", [] {}, alarmSoundControls(f), false},
        {"initially the warning sound is disabled", [] {}, warningSoundControls(f), false},
        {"mode minutka greys the date", [&] { f.ComboBox1.UserPick(amTimer); }, dateControls(f), false},
        {"mode budík restores the date", [&] { f.ComboBox1.UserPick(amClock); }, dateControls(f), true},
        {"action Odhlášení greys the message", [&] { f.ComboBox2.UserPick(atLogOff); }, messageControls(f), false},
        {"action Hybernace keeps it grey", [&] { f.ComboBox2.UserPick(atHibernate); }, messageControls(f), false},
        {"action Upozornění restores the message", [&] { f.ComboBox2.UserPick(atNotice); }, messageControls(f), true},
        {"Upozornit unticked greys the lead", [&] { f.CheckBox2.UserClick(); }, leadControls(f), false},
        {"Upozornit ticked restores the lead", [&] { f.CheckBox2.UserClick(); }, leadControls(f), true},
        {"Zvuk alarmu ticked enables its path", [&] { f.CheckBox3.UserClick(); }, alarmSoundControls(f), true},
        {"Zvuk alarmu leaves the warning sound", [] {}, warningSoundControls(f), false},
        {"Zvuk upozornění ticked enables its path", [&] { f.CheckBox4.UserClick(); }, warningSoundControls(f), true},
        {"Zvuk alarmu unticked greys its path", [&] { f.CheckBox3.UserClick(); }, alarmSoundControls(f), false},
        {"Zvuk upozornění unticked greys its path", [&] { f.CheckBox4.UserClick(); }, warningSoundControls(f), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Changes the shared window for good; nothing is reset between rows.
        row.act();
        for (vcl::TControl* control : row.governed)
            EXPECT_EQ(control->Enabled(), row.enabled) << control->AccessibleName();
    }
}

// Enter goes to the next control that can take the focus, so the target depends on what is
// disabled at that moment. Each row prepares the window, places the focus itself and presses Enter
// once.
TEST_F(MainWindowControlsTest, EnterMovesTheFocusOnInTheFocusOrderSkippingDisabledControls)
{
    Start();
    TForm1& f = Main();
    struct Row {
        const char* name;
        std::function<void()> before;
        vcl::TWinControl* from;
        vcl::TWinControl* to;
    };
    // Preparations add up. Picking amTimer disables the date for the rest of the table, and the
    // tick of CheckBox3 is still in force when the row for BitBtn4 runs, since that button must be
    // enabled to be reached.
    const Row rows[] = {
        {"hours to minutes", [] {}, &f.Edit1, &f.Edit2},
        {"seconds to day", [] {}, &f.Edit3, &f.Edit4},
        {"year to mode", [] {}, &f.Edit6, &f.ComboBox1},
        {"mode to action", [] {}, &f.ComboBox1, &f.ComboBox2},
        {"action to message", [] {}, &f.ComboBox2, &f.Edit7},
        {"message to lead with both sound rows disabled", [] {}, &f.Edit7, &f.Edit8},
        {"lead to unit", [] {}, &f.Edit8, &f.ComboBox3},
        {"unit leaves the group for the colour list", [] {}, &f.ComboBox3, &f.ComboBox4},
        {"colour list to Aktivovat", [] {}, &f.ComboBox4, &f.BitBtn1},
        {"seconds to mode with the date disabled", [&] { f.ComboBox1.UserPick(amTimer); }, &f.Edit3, &f.ComboBox1},
        {"message to the alarm sound when ticked", [&] { f.CheckBox3.UserClick(); }, &f.Edit7, &f.Edit9},
        {"alarm sound path to its Hledat", [] {}, &f.Edit9, &f.BitBtn4},
        {"with the lead disabled the message goes to the colour list", [&] {
             // Takes back the tick set two rows earlier; otherwise the focus would stop at the
             // alarm sound's path.
             f.CheckBox3.UserClick();
             // Unticks the warning, which disables the lead and its unit, so the next control able
             // to take the focus is the colour list.
             f.CheckBox2.UserClick();
         },
         &f.Edit7, &f.ComboBox4},
        {"with the message disabled the action goes to the lead", [&] {
             // Enables the lead again, after the row before had disabled it.
             f.CheckBox2.UserClick();
             // A restart shows no message, so Edit7 is greyed and Enter has to skip it.
             f.ComboBox2.UserPick(atRestart);
         },
         &f.ComboBox2, &f.Edit8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.before();
        row.from->UserFocus();
        // Stops the test if the start control did not take the focus, because the Enter that
        // follows would then say nothing about this row.
        ASSERT_EQ(f.ActiveControl(), row.from);
        row.from->UserKeyPress('\r');
        EXPECT_EQ(f.ActiveControl(), row.to) << f.ActiveControl()->AccessibleName();
    }
}

// A field that gets the focus from the keyboard or the program selects its whole text, so that
// what is typed next replaces it; a click places the caret and selects nothing.
TEST_F(MainWindowControlsTest, FocusFromTheKeyboardOrTheProgramSelectsTheFieldAndAClickDoesNot)
{
    Start();
    TForm1& f = Main();
    ASSERT_EQ(f.ActiveControl(), &f.Edit1) << "the first show puts the focus in the hours";
    EXPECT_EQ(f.Edit1.SelLength(), static_cast<int>(f.Edit1.Text().size())) << "and selects them";

    // Replaces the selected hours, so the later spin click counts from 7.
    f.Edit1.UserType("7");
    f.Edit1.UserKeyPress('\r');
    ASSERT_EQ(f.ActiveControl(), &f.Edit2) << "Enter moves from the hours to the minutes";
    f.Edit2.UserType("4");
    EXPECT_EQ(f.Edit2.Text(), "4") << "the minutes' whole text was selected, so the 4 replaced it";
    EXPECT_EQ(f.Edit1.Text(), "7");

    // Steps the hours from 7 to 8 and also brings the focus back from the minutes.
    f.UpDown1.UserClickUp();
    ASSERT_EQ(f.ActiveControl(), &f.Edit1) << "a spin arrow puts the focus in its field";
    // Had the step dropped the selection, the 3 would have joined the 8 instead of replacing it.
    f.Edit1.UserType("3");
    EXPECT_EQ(f.Edit1.Text(), "3") << "and its text stays selected after the spin's step: typing replaces the 8";

    f.Edit3.UserTabInto();
    f.Edit3.UserType("9");
    EXPECT_EQ(f.Edit3.Text(), "9") << "Tab selects";

    f.Edit2.UserFocus(); // a click, which leaves the caret at the end of "04"
    EXPECT_EQ(f.Edit2.SelLength(), 0) << "a click selects nothing";
    f.Edit2.UserType("1");
    EXPECT_EQ(f.Edit2.Text(), "41") << "so the 1 went in after the caret: 041, which the spin writes back as 41";
}

TEST_F(MainWindowControlsTest, EnterIsSwallowedAndOtherCharactersPass)
{
    Start();
    // The handler takes the character by reference and sets it to 0 to swallow it, so both need to
    // be variables.
    char enter = '\r', digit = '7';
    Main().FormKeyPress(enter);
    Main().FormKeyPress(digit);
    EXPECT_EQ(enter, 0);
    EXPECT_EQ(digit, '7');
    // The second half sends the same key through a real field: the Enter must leave no trace in
    // the message text.
    Main().Edit7.UserFocus();
    Main().Edit7.UserType("ahoj");
    Main().Edit7.UserKeyPress('\r');
    EXPECT_EQ(Main().Edit7.Text(), "ahoj");
}

TEST_F(MainWindowControlsTest, HledatOpensTheOneDialogWithTheFileChosenLast)
{
    Start();
    // Both sound rows start disabled, and their Hledat buttons do nothing until these boxes are
    // ticked.
    Main().CheckBox3.UserClick();
    Main().CheckBox4.UserClick();
    // An earlier path in the warning sound's field shows two things later: a cancel keeps it, and
    // the dialog does not start from it.
    Paste(Main().Edit10, "/hudba/stare.wav");

    // The answer has to be in place before the click, because the dialog opens and closes within
    // it.
    platform.user.AnswerFileDialog("/hudba/budik.mp3");
    Main().BitBtn4.UserClick();
    EXPECT_EQ(Main().Edit9.Text(), "/hudba/budik.mp3");

    // An empty optional stands for the user cancelling the dialog.
    platform.user.AnswerFileDialog(std::nullopt);
    Main().BitBtn5.UserClick();
    EXPECT_EQ(Main().Edit10.Text(), "/hudba/stare.wav") << "a cancelled dialog changes nothing";
    EXPECT_EQ(Main().Edit9.Text(), "/hudba/budik.mp3");

    platform.user.AnswerFileDialog("/hudba/pozor.wav");
    Main().BitBtn5.UserClick();
    EXPECT_EQ(Main().Edit10.Text(), "/hudba/pozor.wav");
    EXPECT_EQ(Main().Edit9.Text(), "/hudba/budik.mp3");

    const auto& dialogs = platform.user.ShownDialogs();
    // Stops here on a wrong count, since the checks below index the list up to 2.
    ASSERT_EQ(dialogs.size(), 3u);
    for (const auto& dialog : dialogs) {
        EXPECT_EQ(dialog.title, "Otevřít");
        EXPECT_EQ(dialog.filter, "Zvukové soubory (*.mp3, *.wav, *.mid)|*.MP3;*.WAV;*.MID");
        EXPECT_EQ(dialog.defaultExt, "MP3,WAV,MID");
    }
    // Nothing had been chosen yet, so the first dialog opens without a file.
    EXPECT_EQ(dialogs[0].initialFile, "");
    // Opened from the warning sound's button, yet it starts at the file chosen for the alarm sound
    // and not at the stare.wav in its own field.
    EXPECT_EQ(dialogs[1].initialFile, "/hudba/budik.mp3") << "both buttons share the one dialog";
    EXPECT_EQ(dialogs[2].initialFile, "/hudba/budik.mp3") << "a cancel keeps the file chosen last";
}

TEST_F(MainWindowControlsTest, HledatIsDeadWhileItsRowIsDisabled)
{
    Start();
    // Clicked straight after the start, when both sound check boxes are still unticked.
    Main().BitBtn4.UserClick();
    Main().BitBtn5.UserClick();
    EXPECT_TRUE(platform.user.ShownDialogs().empty());
}

// Appends the parent's controls to the list in order, with the contents of a group box directly
// after the box itself. The list is not cleared, which is what lets the recursion add to it.
void CollectControls(vcl::TWinControl& parent, std::vector<vcl::TControl*>& out)
{
    for (vcl::TControl* control : parent.Controls()) {
        out.push_back(control);
        // Only group boxes are entered. The kind check comes before the cast because a plain
        // TControl, such as a label, has no children to walk.
        if (control->Kind() == vcl::ControlKind::GroupBox)
            CollectControls(static_cast<vcl::TWinControl&>(*control), out);
    }
}

// A screen reader finds an edit, list, check box or button by its name; labels and group boxes
// speak their captions, and the spins' arrows are named by the backend.
TEST_F(MainWindowControlsTest, EveryControlAScreenReaderLooksForHasAName)
{
    Start();
    std::vector<vcl::TControl*> controls;
    CollectControls(Main(), controls);
    // Counts the controls that were really checked; without it, the test would also pass if the
    // walk found nothing.
    int named = 0;
    for (vcl::TControl* control : controls) {
        switch (control->Kind()) {
        case vcl::ControlKind::Edit:
        case vcl::ControlKind::Memo:
        case vcl::ControlKind::ComboBox:
        case vcl::ControlKind::ListBox:
        case vcl::ControlKind::CheckBox:
        case vcl::ControlKind::Button:
            break;
        default:
            // Inside the switch this continues the loop over the controls, so labels, group boxes
            // and spins are neither checked nor counted.
            continue;
        }
        // `e` and ListBox1 hold data and are never shown.
        if (!control->Visible())
            continue;
        // The position is given because a control without a name cannot be identified by it in the
        // failure message.
        EXPECT_FALSE(control->AccessibleName().empty())
            << "a control at " << control->Left() << "," << control->Top() << " has no accessible name";
        ++named;
    }
    // A total of 22. Adding or removing a visible control of these kinds changes it, and the sum
    // has to follow.
    EXPECT_EQ(named, 10 + 4 + 3 + 5) << "ten edits, four lists, three check boxes, five buttons";
}

// What a screen reader says is what a sighted user reads: a button by its caption (the two
// "Hledat" by what they look for), a list or the message by the label before it, a number field
// by its hint; the hint is the description. The spins carry their field's name for their arrows.
TEST_F(MainWindowControlsTest, ScreenReadersNameControlsAsTheyAreSeen)
{
    Start();
    TForm1& f = Main();
    struct Row {
        // A null label is an expectation too: the control must report that no label names it.
        const char* rule;
        vcl::TControl* control;
        const char* name;
        const char* description;
        vcl::TControl* label;
    };
    // Rows differ in where the name comes from. BitBtn1 has both a caption and a hint, and the
    // caption wins; Edit1 has only its hint, which then serves as name and description alike;
    // ComboBox3 has no hint, so its description is empty.
    const Row rows[] = {
        {"a button by its caption, not its hint", &f.BitBtn1, "Aktivovat", "aktivuje alarm", nullptr},
        {"O aplikaci", &f.BitBtn3, "O aplikaci", "zobrazí informace o programu", nullptr},
        {"Konec", &f.BitBtn2, "Konec", "ukončí aplikaci", nullptr},
        {"the alarm sound's Hledat", &f.BitBtn4, "Hledat zvuk alarmu", "zobrazí dialog pro výběr souboru", nullptr},
        {"the warning sound's Hledat", &f.BitBtn5, "Hledat zvuk upozornění", "zobrazí dialog pro výběr souboru", nullptr},
        {"a check box by its caption", &f.CheckBox3, "Zvuk alarmu", "", nullptr},
        {"the mode list by its label", &f.ComboBox1, "Kdy", "určuje, zda má být alarm budík nebo minutka", &f.Label11},
        {"the action list by its label", &f.ComboBox2, "Typ alarmu", "co má alarm udělat", &f.Label12},
        {"the colour list by its label, not its item", &f.ComboBox4, "Barva pozadí", "barva pozadí všech dialogů", &f.Label14},
        {"the message by its label", &f.Edit7, "Zpráva", "zpráva alarmu", &f.Label16},
        {"a number field by its hint", &f.Edit1, "hodiny času alarmu", "hodiny času alarmu", nullptr},
        {"the lead by its hint", &f.Edit8, "jak dlouho před alarmem se má zobrazit upozornění",
         "jak dlouho před alarmem se má zobrazit upozornění", nullptr},
        {"the unit list, with neither label nor hint, by its caption", &f.ComboBox3, "jednotka upozornění", "", nullptr},
        {"the hours' spin by its field", &f.UpDown1, "hodiny", "", nullptr},
        {"the year's spin", &f.UpDown6, "rok", "", nullptr},
        {"the lead's spin", &f.UpDown7, "upozornění", "", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        EXPECT_EQ(row.control->AccessibleName(), row.name);
        EXPECT_EQ(row.control->AccessibleDescription(), row.description);
        // Compared for every row, so a label wrongly attached to a button or a number field fails
        // as well.
        EXPECT_EQ(row.control->LabelledBy(), row.label);
        // The link is held at both ends, and the label's end can only be checked where a label
        // exists.
        if (row.label) {
            EXPECT_EQ(row.label->LabelFor(), row.control) << "the label knows what it names";
        }
    }
}

} // namespace
} // namespace tavenor::testing
