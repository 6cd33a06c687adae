// The message window's memo and what assistive tools read, as each backend shows them.

#include <initializer_list>
#include <string>

#include "WindowProbe.h"
#include "platform/vcl/BitBtn.h"
#include "ui/Tavenor.h"
#include "ui/Zprava.h"

namespace tavenor::testing {
namespace {

using DialogBehaviour = BehaviourTest;

// A plain multi-line text box: no hint, and a scroll bar only while the text needs one.
TEST_F(DialogBehaviour, TheMessageMemoIsAPlainBoxWithAScrollBarOnlyWhenItsTextNeedsOne)
{
    Form3->Show();
    probe->Settle();
    const vcl::TMemo& memo = Form3->Memo1;
    ASSERT_TRUE(probe->Visible(memo));
    EXPECT_EQ(probe->Text(*Form3), "Zpráva");
    const Place place = probe->PlaceInForm(memo);
    EXPECT_NEAR(place.left, 8, probe->PlaceSlack());
    EXPECT_NEAR(place.top, 8, probe->PlaceSlack());
    EXPECT_NEAR(place.width, 185, probe->PlaceSlack());
    EXPECT_NEAR(place.height, 97, probe->PlaceSlack());
    EXPECT_EQ(probe->Text(memo), "") << "empty after Color.dat passed through it";
    EXPECT_EQ(probe->Tooltip(memo), "") << "no hint";
    EXPECT_FALSE(probe->ScrollBarShown(memo)) << "an empty memo needs no scroll bar";

    std::string lines;
    for (int i = 1; i <= 20; ++i)
        lines += "řádek " + std::to_string(i) + "\r\n";
    Form3->Memo1.SetText(lines);
    probe->Settle();
    EXPECT_EQ(probe->Text(memo), lines);
    EXPECT_TRUE(probe->ScrollBarShown(memo)) << "twenty lines need one";

    Form3->Memo1.SetText("Čas vstávat!");
    probe->Settle();
    EXPECT_FALSE(probe->ScrollBarShown(memo)) << "one line again needs none";
    Form3->Close();
}

// The names a screen reader announces for the inputs: a field's or list's is its label's caption
// (or its own where it has no label), a button's its text; the description is the hint.
TEST_F(DialogBehaviour, EveryInputHasTheNameAndDescriptionAssistiveToolsRead)
{
    const std::string unreadable = probe->WhyAccessibilityUnreadable();
    if (!unreadable.empty())
        GTEST_SKIP() << BackendName() << " cannot read the accessible names back: " << unreadable;

    TForm1& f = *Form1;
    const struct {
        const vcl::TControl& control;
        const char* name;
        const char* description;
    } rows[] = {
        {f.Edit1, "hodiny času alarmu", "hodiny času alarmu"},
        {f.Edit7, "Zpráva", "zpráva alarmu"},
        {f.ComboBox4, "Barva pozadí", "barva pozadí všech dialogů"},
        {f.ComboBox1, "Kdy", nullptr},
        {f.BitBtn1, "Aktivovat", nullptr},
        {f.BitBtn4, "Hledat zvuk alarmu", nullptr},
        {f.CheckBox3, "Zvuk alarmu", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control.Name());
        EXPECT_EQ(probe->AccessibleName(row.control), std::optional<std::string>(row.name));
        if (row.description) {
            EXPECT_EQ(probe->AccessibleDescription(row.control), std::optional<std::string>(row.description));
        }
    }
    // Every field, list, box and button has a name of its own.
    for (const vcl::TControl* control :
         std::initializer_list<const vcl::TControl*>{&f.Edit1, &f.Edit2, &f.Edit3, &f.Edit4, &f.Edit5, &f.Edit6,
                                                      &f.Edit7, &f.Edit8, &f.Edit9, &f.Edit10, &f.ComboBox1,
                                                      &f.ComboBox2, &f.ComboBox3, &f.ComboBox4, &f.CheckBox2,
                                                      &f.CheckBox3, &f.CheckBox4, &f.BitBtn1, &f.BitBtn2, &f.BitBtn3,
                                                      &f.BitBtn4, &f.BitBtn5}) {
        const auto name = probe->AccessibleName(*control);
        EXPECT_TRUE(name && !name->empty()) << control->Name() << " has a name";
    }

    Form3->Show();
    probe->Settle();
    EXPECT_EQ(probe->AccessibleName(Form3->Memo1), std::optional<std::string>("zpráva alarmu"))
        << "the memo is named without a hint";
    Form3->Close();
}

} // namespace
} // namespace tavenor::testing
