// The number and text fields with their spins, as each backend runs them: what is typed reaches
// the field's rule and the field shows the rule's text; the keyboard's way through the fields
// selects each field's text; a field shows its selection only while it has the focus.

#include <string>

#include "WindowProbe.h"
#include "ui/Tavenor.h"

namespace tavenor::testing {
namespace {

std::optional<ShownSelection> Whole(const std::string& text)
{
    return ShownSelection{0, static_cast<int>(text.size())};
}

using FieldBehaviour = BehaviourTest;

TEST_F(FieldBehaviour, TypingAndArrowKeysReachTheFieldRules)
{
    TForm1& f = *Form1;
    ASSERT_TRUE(probe->Focused(f.Edit1));
    probe->Type(f.Edit1, "30");
    EXPECT_EQ(probe->Text(f.Edit1), "0") << "30 in the hours is held at 24 by the spin and wraps to 0";
    probe->Key(f.Edit1, ProbeKey::Down);
    EXPECT_EQ(probe->Text(f.Edit1), "23") << "the down key at 0 gives 23";

    probe->Key(f.Edit1, ProbeKey::Tab);
    ASSERT_TRUE(probe->Focused(f.Edit2)) << "Tab goes to the minutes";
    EXPECT_EQ(f.ActiveControl(), &f.Edit2);
    probe->Type(f.Edit2, "59");
    EXPECT_EQ(probe->Text(f.Edit2), "59") << "Tab selected the field, so typing replaced it";
    probe->Key(f.Edit2, ProbeKey::Up);
    EXPECT_EQ(probe->Text(f.Edit2), "00") << "the up key at 59 gives 00";

    // Czech letters go in whole, and Backspace takes a whole letter.
    f.Edit7.SetFocus();
    probe->Type(f.Edit7, "Vstávej, čas");
    EXPECT_EQ(f.Edit7.Text(), "Vstávej, čas");
    probe->Key(f.Edit7, ProbeKey::Backspace);
    probe->Key(f.Edit7, ProbeKey::Backspace);
    EXPECT_EQ(f.Edit7.Text(), "Vstávej, č");
    probe->Key(f.Edit7, ProbeKey::Backspace);
    EXPECT_EQ(f.Edit7.Text(), "Vstávej, ");
    EXPECT_EQ(probe->Text(f.Edit7), "Vstávej, ");
}

TEST_F(FieldBehaviour, ASpinsArrowWorksItsFieldAndLeavesTheFocusThere)
{
    TForm1& f = *Form1;
    f.Edit2.SetText("59");
    probe->ClickArrow(f.UpDown2, true);
    EXPECT_EQ(probe->Text(f.Edit2), "00") << "the upper arrow from 59 wraps to 00";
    EXPECT_TRUE(probe->Focused(f.Edit2)) << "the arrow put the focus in its field";
    probe->ClickArrow(f.UpDown2, false);
    EXPECT_EQ(probe->Text(f.Edit2), "59") << "and the lower one back";

    f.Edit3.SetFocus();
    probe->Type(f.Edit3, "7");
    probe->ClickArrow(f.UpDown3, true);
    EXPECT_EQ(probe->Text(f.Edit3), "08") << "the seconds' arrow writes two digits";
}

// The keyboard's way through the fields: a focus from the keyboard or from the program selects
// the field's whole text, so that a digit typed replaces it; a click puts the caret where it falls.
TEST_F(FieldBehaviour, TheKeyboardsFocusSelectsTheFieldAndAClickDoesNot)
{
    TForm1& f = *Form1;
    ASSERT_TRUE(probe->Focused(f.Edit1));
    EXPECT_EQ(probe->Selection(f.Edit1), Whole(probe->Text(f.Edit1))) << "the first show's focus selects the hours";

    probe->Type(f.Edit1, "7");
    probe->Key(f.Edit1, ProbeKey::Enter);
    ASSERT_TRUE(probe->Focused(f.Edit2)) << "Enter moves from the hours to the minutes";
    EXPECT_EQ(probe->Selection(f.Edit2), Whole(probe->Text(f.Edit2))) << "and selects them";
    probe->Type(f.Edit2, "4");
    EXPECT_EQ(f.Edit2.Text(), "4") << "the 4 replaced the minutes";
    EXPECT_EQ(f.Edit1.Text(), "7");

    probe->Key(f.Edit2, ProbeKey::Tab);
    ASSERT_TRUE(probe->Focused(f.Edit3));
    probe->Type(f.Edit3, "5");
    EXPECT_EQ(f.Edit3.Text(), "5") << "Tab selects";
    probe->Key(f.Edit3, ProbeKey::BackTab);
    ASSERT_TRUE(probe->Focused(f.Edit2));
    EXPECT_EQ(probe->Text(f.Edit2), "04") << "leaving the minutes wrote two digits";
    EXPECT_EQ(probe->Selection(f.Edit2), Whole("04")) << "Shift+Tab selects";

    probe->Click(f.Edit1);
    ASSERT_TRUE(probe->Focused(f.Edit1));
    EXPECT_FALSE(probe->Selection(f.Edit1).has_value()) << "a click selects nothing";
    probe->Type(f.Edit1, "1");
    EXPECT_EQ(f.Edit1.Text(), "17") << "the digit went in where the click put the caret";
}

// As the platform's edit does: the selection of a field without the focus is kept, not shown,
// so that only one field of the window ever shows one.
TEST_F(FieldBehaviour, OnlyTheFocusedFieldShowsItsSelection)
{
    TForm1& f = *Form1;
    ASSERT_TRUE(probe->Focused(f.Edit1));
    f.Edit7.SetText("Ahoj");
    f.Edit7.SelectAll();
    f.Edit2.SelectAll();
    probe->Settle();
    EXPECT_TRUE(probe->Selection(f.Edit1).has_value()) << "the focused field shows its selection";
    for (const vcl::TEdit* other : {&f.Edit2, &f.Edit3, &f.Edit4, &f.Edit5, &f.Edit6, &f.Edit7})
        EXPECT_FALSE(probe->Selection(*other).has_value()) << other->Name() << " has no focus and shows no selection";
    EXPECT_EQ(f.Edit7.SelLength(), 4) << "the model keeps it";

    f.Edit7.SetFocus();
    probe->Settle();
    EXPECT_EQ(probe->Selection(f.Edit7), Whole("Ahoj")) << "the kept selection shows with the focus";
    EXPECT_FALSE(probe->Selection(f.Edit1).has_value()) << "the field left shows none";
}

} // namespace
} // namespace tavenor::testing
