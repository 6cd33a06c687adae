// The main window as each backend shows it: the window, every control at its designed place with
// its text and state, the lists' items, the check boxes and buttons, and the hints.

#include <string>
#include <vector>

#include "WindowProbe.h"
#include "ui/Tavenor.h"

namespace tavenor::testing {
namespace {

// What the model says a control should show, to compare with what the backend shows.
std::string ModelText(const vcl::TControl& control)
{
    // The kind is checked before each downcast, so a new control kind with a text of its own needs
    // its own case here, or its caption is compared instead.
    switch (control.Kind()) {
    case vcl::ControlKind::Edit: return static_cast<const vcl::TEdit&>(control).Text();
    case vcl::ControlKind::ComboBox: return static_cast<const vcl::TComboBox&>(control).Text();
    // A spin or bevel gives an empty string whatever its caption holds, to match the probe, which
    // reads nothing from either.
    case vcl::ControlKind::UpDown:
    case vcl::ControlKind::Bevel: return {};
    default: return control.Caption();
    }
}

// The control's place in its form, from the design's places of it and of its parents.
Place DesignPlaceInForm(const vcl::TControl& control)
{
    // Starts from the control's place in its direct parent. A control at 40, 32 in a group box at
    // 8, 64 comes out at 48, 96; the size is never changed.
    Place place{control.Left(), control.Top(), control.Width(), control.Height()};
    // Stops at the form, so the form's own Left and Top stay out of the sum. The null check ends
    // the walk for a control whose chain of parents has no form.
    for (const vcl::TControl* parent = control.Parent(); parent && parent->Kind() != vcl::ControlKind::Form;
         parent = parent->Parent()) {
        place.left += parent->Left();
        place.top += parent->Top();
    }
    return place;
}

// Appends every control below the container depth first, a group box before its own children. The
// vector is not cleared, which lets the recursion share it.
void Collect(const vcl::TWinControl& container, std::vector<const vcl::TControl*>& out)
{
    for (const vcl::TControl* child : container.Controls()) {
        out.push_back(child);
        // Only group boxes are entered. Controls inside another kind of container would be missing
        // from the list, and so from the test that walks it.
        if (child->Kind() == vcl::ControlKind::GroupBox)
            Collect(static_cast<const vcl::TWinControl&>(*child), out);
    }
}

// Whole checks the corner and the size; Corner leaves the size out.
enum class Compare { Whole, Corner };

// A label is as wide as its caption in the backend's font: only its corner is the design's.
void ExpectPlace(WindowProbe& probe, const vcl::TControl& control, const Place& expected, Compare compare = Compare::Whole)
{
    const Place shown = probe.PlaceInForm(control);
    // With a slack of 0 the numbers must match exactly; with 1, an expected left of 48 accepts 47
    // to 49. These are EXPECT checks, so one wrong edge does not hide the others.
    const int slack = probe.PlaceSlack();
    EXPECT_NEAR(shown.left, expected.left, slack) << control.Name() << " left";
    EXPECT_NEAR(shown.top, expected.top, slack) << control.Name() << " top";
    if (compare == Compare::Corner)
        return;
    EXPECT_NEAR(shown.width, expected.width, slack) << control.Name() << " width";
    EXPECT_NEAR(shown.height, expected.height, slack) << control.Name() << " height";
}

using MainWindowBehaviour = BehaviourTest;

// The focus is checked on a freshly started program, before any input could move it.
TEST_F(MainWindowBehaviour, TheWindowShowsItsCaptionAtItsSizeWithTheFocusInTheHours)
{
    EXPECT_TRUE(probe->Visible(*Form1));
    EXPECT_EQ(probe->Text(*Form1), "Tavenor 1.0 CZ");
    // For the form itself the probe gives the client area, so 515 by 343 leaves out the frame and
    // title bar.
    const Place client = probe->PlaceInForm(*Form1);
    EXPECT_NEAR(client.width, 515, probe->PlaceSlack()) << "the client area is as designed";
    EXPECT_NEAR(client.height, 343, probe->PlaceSlack());
    EXPECT_TRUE(probe->Focused(Form1->Edit1)) << "the first show puts the focus in the hours";
}

// The design's places and texts, as the user sees them.
TEST_F(MainWindowBehaviour, TheControlsStandAtTheirDesignedPlacesWithTheirTexts)
{
    TForm1& f = *Form1;
    struct Row {
        const vcl::TControl& control;
        Place place; // in its parent, as designed; a label's size is its caption's
        const char* text; // nullptr: not compared here (it changes with the time)
    };
    // Places are written as literals rather than read from the model, so a control moved in the
    // model by mistake fails here. A deliberate change of the design has to be made in this table
    // too.
    const Row rows[] = {
        {f.GroupBox1, {8, 8, 89, 41}, "Aktuální čas"},
        {f.Label1, {8, 18, 73, 13}, nullptr},
        {f.GroupBox2, {95, 8, 145, 41}, "Aktuální datum"},
        {f.Label2, {8, 18, 129, 13}, nullptr},
        {f.GroupBox4, {238, 8, 267, 41}, ""},
        {f.Label15, {8, 18, 251, 13}, nullptr},
        {f.GroupBox3, {8, 64, 497, 233}, "Alarm"},
        {f.Bevel2, {8, 295, 186, 42}, ""},
        {f.ComboBox4, {96, 306, 89, 21}, "Modrá"},
        {f.Bevel1, {192, 295, 313, 42}, ""},
        {f.BitBtn1, {200, 304, 89, 25}, "Aktivovat"},
        {f.BitBtn3, {304, 304, 89, 25}, "O aplikaci"},
        {f.BitBtn2, {408, 304, 89, 25}, "Konec"},
        {f.Edit1, {40, 32, 41, 21}, nullptr},
        {f.Edit2, {104, 32, 41, 21}, nullptr},
        {f.Edit3, {168, 32, 41, 21}, nullptr},
        {f.Edit4, {296, 32, 41, 21}, nullptr},
        {f.Edit5, {360, 32, 41, 21}, nullptr},
        {f.Edit6, {424, 32, 41, 21}, nullptr},
        {f.UpDown1, {81, 32, 16, 21}, ""},
        {f.UpDown6, {465, 32, 17, 21}, ""},
        {f.ComboBox1, {40, 72, 185, 21}, "V určitou dobu (budík)"},
        {f.ComboBox2, {328, 72, 153, 21}, "Upozornění"},
        {f.Edit7, {56, 110, 425, 21}, ""},
        {f.CheckBox3, {8, 144, 97, 17}, "Zvuk alarmu"},
        {f.Edit9, {128, 140, 273, 21}, ""},
        {f.BitBtn4, {408, 138, 75, 25}, "Hledat"},
        {f.CheckBox4, {8, 176, 121, 17}, "Zvuk upozornění"},
        {f.Edit10, {128, 172, 273, 21}, ""},
        {f.BitBtn5, {408, 170, 75, 25}, "Hledat"},
        {f.CheckBox2, {8, 208, 97, 17}, "Upozornit "},
        {f.Edit8, {128, 206, 41, 21}, "0"},
        {f.UpDown7, {169, 206, 16, 21}, ""},
        {f.ComboBox3, {192, 206, 65, 21}, "minut"},
        {f.Label3, {8, 36, 0, 0}, "Čas"},
        {f.Label4, {40, 16, 0, 0}, "hodiny"},
        {f.Label5, {104, 16, 0, 0}, "minuty"},
        {f.Label6, {168, 16, 0, 0}, "vteřiny"},
        {f.Label7, {256, 36, 0, 0}, "Datum"},
        {f.Label8, {296, 16, 0, 0}, "den"},
        {f.Label9, {360, 16, 0, 0}, "měsíc"},
        {f.Label10, {424, 16, 0, 0}, "rok"},
        {f.Label11, {8, 76, 0, 0}, "Kdy"},
        {f.Label12, {256, 76, 0, 0}, "Typ alarmu"},
        {f.Label16, {8, 114, 0, 0}, "Zpráva"},
        {f.Label13, {264, 210, 0, 0}, "před alarmem"},
        {f.Label14, {16, 310, 0, 0}, "Barva pozadí"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control.Name());
        // A missing control ends the test at once, as the probe calls below need its widget or
        // window.
        ASSERT_TRUE(probe->Exists(row.control));
        // The design's place in the parent, then where that is in the form.
        Place expected = DesignPlaceInForm(row.control);
        // Swaps the control's own offset in the model for the table's and keeps its parents'
        // offsets. If the model had 42 where the table has 40, inside a parent at 8, the sum 50
        // becomes 48. A group box that moved is caught by its own row, not by those of its
        // children.
        expected.left += row.place.left - row.control.Left();
        expected.top += row.place.top - row.control.Top();
        expected.width = row.place.width;
        expected.height = row.place.height;
        // A zero width marks a label whose size is not compared. Label1, Label2 and Label15 have a
        // width in the table, so they are checked whole.
        const bool label = row.control.Kind() == vcl::ControlKind::Label && row.place.width == 0;
        ExpectPlace(*probe, row.control, expected, label ? Compare::Corner : Compare::Whole);
        EXPECT_TRUE(probe->Visible(row.control));
        if (row.text) {
            EXPECT_EQ(probe->Text(row.control), row.text);
        }
    }
    // The rows of these two labels skip the text, so only a separator that any time or date must
    // contain is looked for.
    EXPECT_NE(probe->Text(f.Label1).find(':'), std::string::npos) << "the clock shows a time";
    EXPECT_NE(probe->Text(f.Label2).find('.'), std::string::npos) << "the date line shows a date";
}

// Every control the form holds, whatever it is: where the model has it, as the model has it.
TEST_F(MainWindowBehaviour, EveryControlShowsWhatTheModelHolds)
{
    std::vector<const vcl::TControl*> controls;
    Collect(*Form1, controls);
    int compared = 0;
    for (const vcl::TControl* control : controls) {
        SCOPED_TRACE(control->Name());
        if (control->Kind() == vcl::ControlKind::ListBox) {
            // Passes when the list has no window at all or has a hidden one; visibility is asked
            // only if it exists.
            EXPECT_TRUE(!probe->Exists(*control) || !probe->Visible(*control)) << "the hidden store is not seen";
            continue;
        }
        ASSERT_TRUE(probe->Exists(*control));
        // Compared before hidden controls are skipped, so one that the backend shows against the
        // model still fails.
        EXPECT_EQ(probe->Visible(*control), control->Showing());
        if (!control->Showing())
            continue;
        // Labels are compared whole here, because the expected size is the model's current one and
        // not a fixed number.
        ExpectPlace(*probe, *control, DesignPlaceInForm(*control));
        EXPECT_EQ(probe->Text(*control), ModelText(*control));
        EXPECT_EQ(probe->Enabled(*control), control->Enabled());
        ++compared;
    }
    // Keeps the test from passing on an empty or cut-short walk: hidden controls and list boxes
    // are not counted, and at least 51 others must have been compared.
    EXPECT_GT(compared, 50);
}

// Reads the lists as first shown, then changes one through the backend and checks the model, the
// shown text and the fields that depend on it, in that order.
TEST_F(MainWindowBehaviour, TheListsOfferTheirItemsAndAPickReachesTheRules)
{
    TForm1& f = *Form1;
    const struct {
        const vcl::TComboBox& list;
        std::vector<std::string> items;
        const char* current;
    } lists[] = {
        {f.ComboBox1, {"V určitou dobu (budík)", "Za určitou dobu (minutka)"}, "V určitou dobu (budík)"},
        {f.ComboBox2,
         {"Upozornění", "Odhlášení uživatele", "Úsporný režim", "Restart počítače", "Vypnutí počítače", "Hybernace"},
         "Upozornění"},
        {f.ComboBox3, {"sekund", "minut", "hodin"}, "minut"},
        {f.ComboBox4, {"Klasická", "Modrá", "Šedá", "Zelená", "Žlutá"}, "Modrá"},
    };
    for (const auto& row : lists) {
        SCOPED_TRACE(row.list.Name());
        // The vectors must match in order as well as content, since the pick below is checked by
        // index.
        EXPECT_EQ(probe->Items(row.list), row.items);
        EXPECT_EQ(probe->Text(row.list), row.current);
    }

    // The mode picked with the keyboard, as the user does: a timer needs no date.
    f.ComboBox1.SetFocus();
    // The list starts at its first item, so one Down moves the index from 0 to 1, the second and
    // last item.
    probe->Key(f.ComboBox1, ProbeKey::Down);
    EXPECT_EQ(f.ComboBox1.ItemIndex(), 1);
    EXPECT_EQ(probe->Text(f.ComboBox1), "Za určitou dobu (minutka)");
    // The day field and the date's label stand for the date part: both must be disabled in the
    // backend, not just in the model.
    EXPECT_FALSE(probe->Enabled(f.Edit4));
    EXPECT_FALSE(probe->Enabled(f.Label7));
}

// Relies on the sound check boxes being off in a fresh start, because each click toggles the state
// the one before it left.
TEST_F(MainWindowBehaviour, ACheckBoxClickedChecksItselfAndEnablesItsFieldAndButton)
{
    TForm1& f = *Form1;
    EXPECT_TRUE(probe->Checked(f.CheckBox2)) << "Upozornit, as designed";
    EXPECT_FALSE(probe->Checked(f.CheckBox3));
    EXPECT_FALSE(probe->Enabled(f.Edit9)) << "the alarm sound's path waits for its check box";
    EXPECT_FALSE(probe->Enabled(f.BitBtn4));
    EXPECT_FALSE(probe->Enabled(f.Edit10));
    EXPECT_FALSE(probe->Enabled(f.BitBtn5));

    probe->Click(f.CheckBox3);
    // The model is read first, then the widget, so a failure tells whether the click was lost on
    // the way in or the result on the way back.
    EXPECT_TRUE(f.CheckBox3.Checked()) << "the click reached the model";
    EXPECT_TRUE(probe->Checked(f.CheckBox3));
    EXPECT_TRUE(probe->Enabled(f.Edit9));
    EXPECT_TRUE(probe->Enabled(f.BitBtn4));
    EXPECT_FALSE(probe->Enabled(f.Edit10)) << "the other sound's stays off";

    // A second click must undo the first, which shows that the field follows the box's state and
    // is not merely enabled by any click.
    probe->Click(f.CheckBox3);
    EXPECT_FALSE(probe->Checked(f.CheckBox3));
    EXPECT_FALSE(probe->Enabled(f.Edit9));
}

TEST_F(MainWindowBehaviour, HintsAreTheControlsTooltips)
{
    TForm1& f = *Form1;
    const struct {
        const vcl::TControl& control;
        const char* hint;
    } rows[] = {
        {f.Edit1, "hodiny času alarmu"},
        {f.ComboBox4, "barva pozadí všech dialogů"},
        {f.BitBtn2, "ukončí aplikaci"},
        {f.Label1, "aktuální čas"},
        {f.Label15, "kdo má svátek"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(probe->Tooltip(row.control), row.hint) << row.control.Name();
}

} // namespace
} // namespace tavenor::testing
