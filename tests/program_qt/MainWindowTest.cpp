// The main window on the Qt backend (offscreen): the real program started as main() starts it,
// its widgets at their places with their texts, a few inputs reaching the editing rules, and a
// screenshot left in the build tree.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/os/TemporaryProgramFolders.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/Screenshot.h"
#include "platform/qt/UpDownPeer.h"
#include "platform/qt/WidgetPeer.h"
#include "platform/vcl/Application.h"
#include "ui/Startup.h"
#include "ui/Tavenor.h"
#include "program_qt/QtProgramFixture.h"

namespace tavenor::testing {
namespace {

namespace fs = std::filesystem;
using qtbackend::WidgetOf;

using MainWindowTest = QtProgramFixture;

// A fixture's SetUp has already created the program, begun its run, waited for the window's
// exposure and let the event loop turn, so a test body can read widgets at once. The vcl controls
// are reached through the global Form1, and WidgetOf gives the Qt widget that stands for one of
// them.
TEST_F(MainWindowTest, TheWindowHasItsSizeCaptionAndBorder)
{
    EXPECT_EQ(window->size(), QSize(515, 343)) << "the client area";
    // Equal minimum and maximum sizes leave the user nothing to drag; together with the size above
    // they pin the window at 515 by 343.
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tavenor 1.0 CZ"));
    EXPECT_TRUE(window->isVisible());
    // QApplication::focusWidget() is null while no window of the program is active, so this also
    // needs the activation to have come through during SetUp's settling.
    EXPECT_EQ(WidgetOf(Form1->Edit1), QApplication::focusWidget()) << "the first show puts the focus in the hours";
}

// Every control that has a place of its own in the design, at that place, with its text.
TEST_F(MainWindowTest, ControlsSitAtTheirPlacesWithTheirTexts)
{
    TForm1& f = *Form1;
    struct Case {
        const char* name;
        // A reference, so the table points at the form's live controls; the table must not outlive
        // the program that owns them.
        const vcl::TControl& control;
        // Left, top, width and height counted from the parent widget, as QWidget::geometry() gives
        // them. Edit1's (40, 32) is counted from GroupBox3, which stands at (8, 64), so in the
        // window the field is at (48, 96).
        QRect place;
        QString text; // caption, title or button text; empty: not checked here
    };
    // Each spin begins where its field ends: Edit1 starts at 40 and is 41 wide, and UpDown1 starts
    // at 81. Moving or widening a field therefore means changing the row of its spin too.
    const Case cases[] = {
        {"GroupBox1", f.GroupBox1, QRect(8, 8, 89, 41), QStringLiteral("Aktuální čas")},
        {"Label1", f.Label1, QRect(8, 18, 73, 13), {}},
        {"GroupBox2", f.GroupBox2, QRect(95, 8, 145, 41), QStringLiteral("Aktuální datum")},
        {"Label2", f.Label2, QRect(8, 18, 129, 13), {}},
        {"GroupBox4", f.GroupBox4, QRect(238, 8, 267, 41), {}},
        {"Label15", f.Label15, QRect(8, 18, 251, 13), {}},
        {"GroupBox3", f.GroupBox3, QRect(8, 64, 497, 233), QStringLiteral("Alarm")},
        {"Bevel2", f.Bevel2, QRect(8, 295, 186, 42), {}},
        {"ComboBox4", f.ComboBox4, QRect(96, 306, 89, 21), {}},
        {"Bevel1", f.Bevel1, QRect(192, 295, 313, 42), {}},
        {"BitBtn1", f.BitBtn1, QRect(200, 304, 89, 25), QStringLiteral("Aktivovat")},
        {"BitBtn3", f.BitBtn3, QRect(304, 304, 89, 25), QStringLiteral("O aplikaci")},
        {"BitBtn2", f.BitBtn2, QRect(408, 304, 89, 25), QStringLiteral("Konec")},
        {"Edit1", f.Edit1, QRect(40, 32, 41, 21), {}},
        {"Edit2", f.Edit2, QRect(104, 32, 41, 21), {}},
        {"Edit3", f.Edit3, QRect(168, 32, 41, 21), {}},
        {"Edit4", f.Edit4, QRect(296, 32, 41, 21), {}},
        {"Edit5", f.Edit5, QRect(360, 32, 41, 21), {}},
        {"Edit6", f.Edit6, QRect(424, 32, 41, 21), {}},
        {"UpDown1", f.UpDown1, QRect(81, 32, 16, 21), {}},
        {"UpDown2", f.UpDown2, QRect(145, 32, 16, 21), {}},
        {"UpDown3", f.UpDown3, QRect(209, 32, 16, 21), {}},
        {"UpDown4", f.UpDown4, QRect(337, 32, 16, 21), {}},
        {"UpDown5", f.UpDown5, QRect(401, 32, 16, 21), {}},
        {"UpDown6", f.UpDown6, QRect(465, 32, 17, 21), {}},
        {"ComboBox1", f.ComboBox1, QRect(40, 72, 185, 21), {}},
        {"ComboBox2", f.ComboBox2, QRect(328, 72, 153, 21), {}},
        {"Edit7", f.Edit7, QRect(56, 110, 425, 21), {}},
        {"CheckBox3", f.CheckBox3, QRect(8, 144, 97, 17), QStringLiteral("Zvuk alarmu")},
        {"Edit9", f.Edit9, QRect(128, 140, 273, 21), {}},
        {"BitBtn4", f.BitBtn4, QRect(408, 138, 75, 25), QStringLiteral("Hledat")},
        {"CheckBox4", f.CheckBox4, QRect(8, 176, 121, 17), QStringLiteral("Zvuk upozornění")},
        {"Edit10", f.Edit10, QRect(128, 172, 273, 21), {}},
        {"BitBtn5", f.BitBtn5, QRect(408, 170, 75, 25), QStringLiteral("Hledat")},
        {"CheckBox2", f.CheckBox2, QRect(8, 208, 97, 17), QStringLiteral("Upozornit ")},
        {"Edit8", f.Edit8, QRect(128, 206, 41, 21), {}},
        {"UpDown7", f.UpDown7, QRect(169, 206, 16, 21), {}},
        {"ComboBox3", f.ComboBox3, QRect(192, 206, 65, 21), {}},
    };
    for (const Case& c : cases) {
        // Adds the control's name to a failure inside the loop, which would otherwise show only
        // two rectangles.
        SCOPED_TRACE(c.name);
        QWidget* widget = WidgetOf(c.control);
        // ASSERT leaves the whole test, not just this round of the loop, so the rows after a
        // missing widget are not checked in that run.
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), c.place);
        // isVisible() is true only when the parents are shown as well, so a hidden group would
        // fail the row of each control inside it.
        EXPECT_TRUE(widget->isVisible());
        // Rows without a text still had their place and visibility checked above; only the
        // comparison of texts is skipped.
        if (c.text.isEmpty())
            continue;
        // A group box keeps its text as a title, while push buttons and check boxes share
        // QAbstractButton's text. A row that gives a text for another kind of widget ends in the
        // failure below, so it cannot pass unchecked.
        if (auto* box = qobject_cast<QGroupBox*>(widget))
            EXPECT_EQ(box->title(), c.text);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            EXPECT_EQ(button->text(), c.text);
        else
            ADD_FAILURE() << "no text to compare on this widget";
    }
    // The places in the table mean something only with the right parent: a field put straight on
    // the window at (40, 32) would pass the geometry check and still stand in the wrong spot.
    EXPECT_EQ(WidgetOf(f.Edit1)->parentWidget(), WidgetOf(f.GroupBox3)) << "places inside the group are the group's";
    EXPECT_EQ(WidgetOf(f.ComboBox4)->parentWidget(), window);
}

// Only a label's top left corner is compared, not its width or height, so the size a caption takes
// in the current font does not matter here.
TEST_F(MainWindowTest, LabelsStandAtTheirPlacesWithTheirCaptions)
{
    TForm1& f = *Form1;
    // The first element is a reference, so the tuples hold no copies of the labels, and the
    // structured binding in the loop names the form's own label.
    const std::tuple<const vcl::TLabel&, QPoint, QString> labels[] = {
        {f.Label3, {8, 36}, QStringLiteral("Čas")},
        {f.Label4, {40, 16}, QStringLiteral("hodiny")},
        {f.Label5, {104, 16}, QStringLiteral("minuty")},
        {f.Label6, {168, 16}, QStringLiteral("vteřiny")},
        {f.Label7, {256, 36}, QStringLiteral("Datum")},
        {f.Label8, {296, 16}, QStringLiteral("den")},
        {f.Label9, {360, 16}, QStringLiteral("měsíc")},
        {f.Label10, {424, 16}, QStringLiteral("rok")},
        {f.Label11, {8, 76}, QStringLiteral("Kdy")},
        {f.Label12, {256, 76}, QStringLiteral("Typ alarmu")},
        {f.Label16, {8, 114}, QStringLiteral("Zpráva")},
        {f.Label13, {264, 210}, QStringLiteral("před alarmem")},
        {f.Label14, {16, 310}, QStringLiteral("Barva pozadí")},
    };
    for (const auto& [label, place, text] : labels) {
        SCOPED_TRACE(text.toStdString());
        // WidgetAs gives null both when the control has no widget and when the widget is of
        // another class, so the assertion below covers the two cases.
        auto* widget = WidgetAs<QLabel>(label);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->pos(), place);
        EXPECT_EQ(widget->text(), text);
        EXPECT_TRUE(widget->isVisible());
    }
    // The time and the date differ from run to run, so only a separator is looked for: a colon in
    // the clock and a dot in the date.
    EXPECT_TRUE(WidgetAs<QLabel>(f.Label1)->text().contains(':')) << "the clock shows a time";
    EXPECT_TRUE(WidgetAs<QLabel>(f.Label2)->text().contains('.')) << "the date line shows a date";
}

TEST_F(MainWindowTest, FieldsListsAndBoxesShowTheirContentAndState)
{
    TForm1& f = *Form1;
    // Collects the entries in the order shown. The comparisons below are between whole string
    // lists, so a missing, extra or swapped entry fails, not just a misspelt one.
    const auto items = [](QComboBox* combo) {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i)
            list << combo->itemText(i);
        return list;
    };
    const auto* mode = WidgetAs<QComboBox>(f.ComboBox1);
    ASSERT_NE(mode, nullptr);
    // The helper takes a non-const pointer although it only reads, hence the cast.
    EXPECT_EQ(items(const_cast<QComboBox*>(mode)),
              QStringList({QStringLiteral("V určitou dobu (budík)"), QStringLiteral("Za určitou dobu (minutka)")}));
    // Index 0 is the first entry of the list just compared, the alarm at a set time; the indexes
    // checked below are read against their lists in the same way.
    EXPECT_EQ(mode->currentIndex(), 0);
    auto* action = WidgetAs<QComboBox>(f.ComboBox2);
    EXPECT_EQ(items(action), QStringList({QStringLiteral("Upozornění"), QStringLiteral("Odhlášení uživatele"),
                                          QStringLiteral("Úsporný režim"), QStringLiteral("Restart počítače"),
                                          QStringLiteral("Vypnutí počítače"), QStringLiteral("Hybernace")}));
    EXPECT_EQ(action->currentIndex(), 0);
    auto* unit = WidgetAs<QComboBox>(f.ComboBox3);
    EXPECT_EQ(items(unit), QStringList({QStringLiteral("sekund"), QStringLiteral("minut"), QStringLiteral("hodin")}));
    // Index 1 is the second entry, so the unit at the start is minutes and not the first in the
    // list.
    EXPECT_EQ(unit->currentIndex(), 1);
    auto* colour = WidgetAs<QComboBox>(f.ComboBox4);
    EXPECT_EQ(items(colour), QStringList({QStringLiteral("Klasická"), QStringLiteral("Modrá"), QStringLiteral("Šedá"),
                                          QStringLiteral("Zelená"), QStringLiteral("Žlutá")}));
    for (QComboBox* combo : {const_cast<QComboBox*>(mode), action, unit, colour})
        EXPECT_FALSE(combo->isEditable()) << "a drop-down list takes no typed text";

    EXPECT_EQ(WidgetAs<QLineEdit>(f.Edit7)->text(), QString());
    EXPECT_EQ(WidgetAs<QLineEdit>(f.Edit8)->text(), QStringLiteral("0"));
    // The hours come from the clock, so no fixed text can be expected; the widget is compared with
    // what the control itself holds.
    EXPECT_EQ(WidgetAs<QLineEdit>(f.Edit1)->text(), qtbackend::ToQString(f.Edit1.Text()))
        << "the first show's time is in the field";
    // The field and the button beside each sound's check box start disabled.
    // TypingAndArrowsReachTheEditingRules ticks CheckBox3 and sees the first pair become enabled.
    EXPECT_FALSE(WidgetOf(f.Edit9)->isEnabled());
    EXPECT_FALSE(WidgetOf(f.BitBtn4)->isEnabled());
    EXPECT_FALSE(WidgetOf(f.Edit10)->isEnabled());
    EXPECT_FALSE(WidgetOf(f.BitBtn5)->isEnabled());
    EXPECT_TRUE(WidgetAs<QCheckBox>(f.CheckBox2)->isChecked());
    EXPECT_FALSE(WidgetAs<QCheckBox>(f.CheckBox3)->isChecked());

    EXPECT_EQ(WidgetOf(f.Edit1)->toolTip(), QStringLiteral("hodiny času alarmu"));
    EXPECT_EQ(WidgetOf(f.ComboBox4)->toolTip(), QStringLiteral("barva pozadí všech dialogů"));
    EXPECT_EQ(WidgetOf(f.BitBtn2)->toolTip(), QStringLiteral("ukončí aplikaci"));
    EXPECT_EQ(WidgetOf(f.Label1)->toolTip(), QStringLiteral("aktuální čas"));

    // The list's type is spelled out because the addresses point to different control classes,
    // from which no common element type would be deduced.
    for (const vcl::TControl* hidden : std::initializer_list<const vcl::TControl*>{&f.e, &f.ListBox1}) {
        const QWidget* widget = WidgetOf(*hidden);
        // A control that never got a widget and one whose widget is hidden are equally unseen, so
        // both pass.
        EXPECT_TRUE(!widget || !widget->isVisible()) << "not seen";
    }
}

TEST_F(MainWindowTest, EveryInputWidgetHasAnAccessibleName)
{
    int inputs = 0;
    // findChildren searches the whole tree below the window, so the fields inside the group boxes
    // are found along with the window's direct children.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        // QAbstractButton takes in push buttons and check boxes alike; labels, groups and bevels
        // fall out here because the user enters nothing in them.
        if (!qobject_cast<QLineEdit*>(widget) && !qobject_cast<QComboBox*>(widget) &&
            !qobject_cast<QAbstractButton*>(widget))
            continue;
        // An editable combo box has a line edit as its child. It is passed over because the list
        // around it is what carries the name.
        if (qobject_cast<QLineEdit*>(widget) && qobject_cast<QComboBox*>(widget->parentWidget()))
            continue; // a list's own line
        ++inputs;
        EXPECT_FALSE(widget->accessibleName().isEmpty())
            << widget->metaObject()->className() << " at " << widget->x() << "," << widget->y();
    }
    // The bound keeps the test from passing on an empty search: 10 + 4 + 3 + 5 is already 22, and
    // the arrows of the spins come on top of that.
    EXPECT_GE(inputs, 22) << "ten edits, four lists, three check boxes, five buttons, and the spins' arrows";
}

TEST_F(MainWindowTest, TypingAndArrowsReachTheEditingRules)
{
    auto* hours = WidgetAs<QLineEdit>(Form1->Edit1);
    hours->setFocus();
    // The selection makes the typed digits replace the hours the first show put there; without it
    // they would be added to a text that depends on the clock.
    hours->selectAll();
    // The digits arrive as two key presses, so the field passes through 3 before it becomes 30 and
    // the rule acts.
    QTest::keyClicks(hours, "30");
    // The control and the widget each hold the text, so both are read: a correction made in one
    // and not carried to the other would show here.
    EXPECT_EQ(Form1->Edit1.Text(), "0");
    EXPECT_EQ(hours->text(), QStringLiteral("0")) << "30 is held at 24 by the spin and wraps";

    // The arrows are widgets of the Qt peer and not vcl controls, so they can be reached only
    // through the peer's own class.
    auto* spin = dynamic_cast<qtbackend::UpDownPeer*>(Form1->UpDown2.Peer());
    ASSERT_NE(spin, nullptr);
    // 59 is the top of the minutes, so one step up has to wrap to 00 and not reach 60.
    Form1->Edit2.SetText("59");
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    EXPECT_EQ(WidgetAs<QLineEdit>(Form1->Edit2)->text(), QStringLiteral("00"));
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(Form1->Edit2)) << "the arrow put the focus in its field";

    // Enter in the minutes moves on to the seconds, and leaving the field writes two digits.
    auto* minutes = WidgetAs<QLineEdit>(Form1->Edit2);
    minutes->selectAll();
    QTest::keyClicks(minutes, "7");
    QTest::keyClick(minutes, Qt::Key_Return);
    EXPECT_EQ(minutes->text(), QStringLiteral("07"));
    // The form's active control and Qt's focus widget are tracked separately and must agree after
    // Enter has moved on.
    EXPECT_EQ(Form1->ActiveControl(), &Form1->Edit3);
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(Form1->Edit3));

    // With no point given, QTest clicks the middle of the widget, so the click falls on the check
    // box's text and has to tick it all the same.
    QTest::mouseClick(WidgetOf(Form1->CheckBox3), Qt::LeftButton);
    EXPECT_TRUE(WidgetOf(Form1->Edit9)->isEnabled());
    EXPECT_TRUE(WidgetOf(Form1->BitBtn4)->isEnabled());
}

// The keyboard's way through the fields: the focus from the keyboard or the program selects a
// field's whole text, so that a digit typed replaces it; a click puts the caret where it falls.
TEST_F(MainWindowTest, FocusByKeyboardOrProgramSelectsTheFieldAndAClickDoesNot)
{
    auto* hours = WidgetAs<QLineEdit>(Form1->Edit1);
    auto* minutes = WidgetAs<QLineEdit>(Form1->Edit2);
    auto* seconds = WidgetAs<QLineEdit>(Form1->Edit3);
    // The rest of the test depends on the focus starting in the hours, so it stops here if the
    // window did not get that far.
    ASSERT_TRUE(hours->hasFocus());
    // Comparing the selection with the whole text works for whatever hour the clock gave, and the
    // two would differ if only a part were selected.
    EXPECT_EQ(hours->selectedText(), hours->text()) << "the first show's focus selects the hours";

    QTest::keyClicks(hours, "7");
    QTest::keyClick(hours, Qt::Key_Return);
    ASSERT_TRUE(minutes->hasFocus()) << "Enter moves from the hours to the minutes";
    EXPECT_EQ(minutes->selectedText(), minutes->text()) << "and selects them";
    // The minutes also come from the clock: had they been 35 and not selected, the new digit would
    // have joined them instead of leaving a plain 4.
    QTest::keyClicks(minutes, "4");
    EXPECT_EQ(Form1->Edit2.Text(), "4") << "the 4 replaced the minutes, it did not go after them";
    // No leading zero appears while the field has the focus; it is written on leaving, as the 04
    // further down shows.
    EXPECT_EQ(minutes->text(), QStringLiteral("4"));
    // The hours keep their single digit after the focus has moved on, unlike the minutes. The
    // click further down relies on this, since it expects a lone 7 in the field.
    EXPECT_EQ(Form1->Edit1.Text(), "7");

    QTest::keyClick(minutes, Qt::Key_Tab);
    ASSERT_TRUE(seconds->hasFocus());
    QTest::keyClicks(seconds, "5");
    EXPECT_EQ(Form1->Edit3.Text(), "5") << "Tab selects";
    // Going back is sent as Tab with Shift held, which Qt's widgets treat as a move to the
    // previous field.
    QTest::keyClick(seconds, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(minutes->hasFocus());
    EXPECT_EQ(minutes->selectedText(), QStringLiteral("04")) << "Shift+Tab selects; leaving wrote two digits";

    // A click at the left edge of the hours puts the caret before the 7.
    QTest::mouseClick(hours, Qt::LeftButton, Qt::NoModifier, QPoint(2, hours->height() / 2));
    ASSERT_TRUE(hours->hasFocus());
    // The selection made by keyboard or program focus must not happen here, or the next digit
    // would wipe out the 7.
    EXPECT_FALSE(hours->hasSelectedText()) << "a click selects nothing";
    // The result tells the cases apart: a caret before the 7 gives 17, a selected text would leave
    // 1, and a caret after the 7 would make 71.
    QTest::keyClicks(hours, "1");
    EXPECT_EQ(Form1->Edit1.Text(), "17") << "the digit went in where the click put the caret";
}

// What assistive tools read, through Qt's accessible interfaces (which the AT-SPI bridge serves).
TEST_F(MainWindowTest, AssistiveToolsSeeTheWindowAsItIsSeen)
{
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(window);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->role(), QAccessible::Window) << "the main window is a frame, not a filler";
    EXPECT_EQ(frame->text(QAccessible::Name), QStringLiteral("Tavenor 1.0 CZ"));
    QWidget* separator = WidgetOf(Form1->e);
    // The loop only records what it finds, so the expectation is stated once, after all the
    // frame's direct children have been looked at.
    bool separatorListed = false;
    for (int i = 0; i < frame->childCount(); ++i)
        if (QAccessibleInterface* child = frame->child(i); child && child->object() == separator)
            separatorListed = true;
    EXPECT_FALSE(separatorListed) << "the hidden date-separator field is not in the tree";
    // indexOfChild gives -1 for an interface that is not a child. Finding BitBtn1 shows that the
    // frame does list its controls, so the absence checked above is not that of an empty tree.
    EXPECT_EQ(frame->indexOfChild(QAccessible::queryAccessibleInterface(WidgetOf(Form1->BitBtn1))) >= 0, true);

    QAccessibleInterface* colours = QAccessible::queryAccessibleInterface(WidgetOf(Form1->ComboBox4));
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->role(), QAccessible::ComboBox);
    EXPECT_EQ(colours->text(QAccessible::Name), QStringLiteral("Barva pozadí")) << "named by its label, not by Modrá";
    // The value is the entry now chosen, which shows that the program starts on Modrá, index 1 of
    // the colour list.
    EXPECT_EQ(colours->text(QAccessible::Value), QStringLiteral("Modrá"));
    // The description is the same text that the control shows as its tooltip.
    EXPECT_EQ(colours->text(QAccessible::Description), QStringLiteral("barva pozadí všech dialogů"));
    const auto labels = colours->relations(QAccessible::Label);
    ASSERT_FALSE(labels.isEmpty());
    // Each relation is a pair of an interface and the kind of relation, so first().first is the
    // interface at the other end. It has to be the label whose caption served as the name above.
    EXPECT_EQ(labels.first().first->object(), WidgetOf(Form1->Label14)) << "labelled by Barva pozadí";

    auto* spin = dynamic_cast<qtbackend::UpDownPeer*>(Form1->UpDown1.Peer());
    ASSERT_NE(spin, nullptr);
    // The arrows get names of their own, made of the field they change and the direction, as an
    // arrow without text would otherwise be read as nothing.
    EXPECT_EQ(spin->UpButton()->accessibleName(), QStringLiteral("hodiny nahoru"));
    EXPECT_EQ(spin->DownButton()->accessibleName(), QStringLiteral("hodiny dolů"));
    // BitBtn4 and BitBtn5 both show just Hledat, so the accessible name has to say which sound the
    // button looks for.
    EXPECT_EQ(WidgetOf(Form1->BitBtn4)->accessibleName(), QStringLiteral("Hledat zvuk alarmu"));
}

// Voice control and on-screen keyboards set a field's text through its accessible interface: it
// is the user's edit, which the field's rule sees; the program's own writes are not.
TEST_F(MainWindowTest, TextSetByAnAssistiveToolIsTheUsersEdit)
{
    QAccessibleInterface* hours = QAccessible::queryAccessibleInterface(WidgetOf(Form1->Edit1));
    ASSERT_NE(hours, nullptr);
    ASSERT_NE(hours->editableTextInterface(), nullptr);
    // The range from 0 to the character count covers the whole text, so 30 replaces the hours in
    // one edit instead of arriving digit by digit.
    hours->editableTextInterface()->replaceText(0, hours->textInterface()->characterCount(), QStringLiteral("30"));
    Settle();
    EXPECT_EQ(Form1->Edit1.Text(), "0") << "30 reached the hours' rule, which wraps it to 0";
    EXPECT_EQ(WidgetAs<QLineEdit>(Form1->Edit1)->text(), QStringLiteral("0"));

    int changes = 0;
    // The field's own handler is kept and called from the counting one, so the field behaves as
    // usual while its changes are counted. It may be unset, hence the test before the call.
    const vcl::TNotifyEvent rule = Form1->Edit7.OnChange;
    Form1->Edit7.OnChange = [&](vcl::TComponent* sender) {
        ++changes;
        if (rule)
            rule(sender);
    };
    QAccessibleInterface* message = QAccessible::queryAccessibleInterface(WidgetOf(Form1->Edit7));
    // An empty range at position 0 is a plain insertion; the message field starts out empty, so
    // the inserted word becomes its whole text.
    message->editableTextInterface()->replaceText(0, 0, QStringLiteral("Čaj"));
    Settle();
    EXPECT_EQ(Form1->Edit7.Text(), "Čaj");
    EXPECT_EQ(changes, 1);
    Form1->Edit7.SetText("Káva");
    // The loop has to run before counting, so that an echo posted for later would still arrive and
    // make the count 3.
    Settle();
    EXPECT_EQ(changes, 2) << "the program's write is one change, not echoed back as the user's";
    EXPECT_EQ(WidgetAs<QLineEdit>(Form1->Edit7)->text(), QStringLiteral("Káva"));
}

TEST_F(MainWindowTest, AScreenshotOfTheMainWindowIsLeftInTheBuildTree)
{
    const std::string path = std::string(TAVENOR_TEST_OUTPUT_DIR) + "/main_window.png";
    // The checks below read this file back, so there is no point in going on when it was not
    // written.
    ASSERT_TRUE(qtbackend::SaveScreenshot(*Form1, path));
    const QImage image(qtbackend::ToQString(path));
    ASSERT_FALSE(image.isNull());
    // The size is divided by the image's pixel ratio, so the comparison is made in the window's
    // own units and not in device pixels.
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(515, 343));
    // The pixel at (3, 3) is outside all the controls, the nearest of which begin at (8, 8), so it
    // shows the bare window.
    EXPECT_EQ(image.pixelColor(3, 3), window->palette().color(QPalette::Window)) << "the window's background";
}

// The same window under a dark desktop palette (Fusion's, darkened as dark themes do).
class DarkPaletteTest : public MainWindowTest {
protected:
    // The palette must be in place before the base SetUp creates the program, so that the widgets
    // are built under it and the form chooses its colours with it. If the base SetUp fails,
    // googletest skips the test body but still runs TearDown, so the palette is put back in that
    // case too.
    void SetUp() override
    {
        // The palette belongs to the one QApplication that all tests of the run share, so the old
        // one is kept for TearDown.
        lightPalette = QApplication::palette();
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(45, 45, 45));
        dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::AlternateBase, QColor(53, 53, 53));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        dark.setColor(QPalette::Button, QColor(53, 53, 53));
        dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
        dark.setColor(QPalette::Midlight, QColor(70, 70, 70));
        dark.setColor(QPalette::ToolTipBase, QColor(60, 60, 60));
        dark.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
        QApplication::setPalette(dark);
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        // The program goes first, so its widgets do not live through another change of palette;
        // the next test then starts with the light one.
        MainWindowTest::TearDown();
        QApplication::setPalette(lightPalette);
    }

    // Reads the colour the widget really ends up with, whether set on it, inherited from its
    // parent or taken from the application.
    QColor Ink(const vcl::TControl& control) { return WidgetOf(control)->palette().color(QPalette::WindowText); }

    QPalette lightPalette;
};

TEST_F(DarkPaletteTest, TextsOnTheWindowsColoursStayDarkAndKlasickaFollowsThePalette)
{
    const QColor classicInk(0, 0, 0);
    // Read back from the application, where SetUp has put (230, 230, 230), so the light ink cannot
    // be mistaken for the black one.
    const QColor paletteInk = QApplication::palette().color(QPalette::WindowText);
    // Nothing has been picked yet, so these checks are about the colour the program starts with,
    // Modrá.
    EXPECT_EQ(Ink(Form1->Label3), classicInk) << "a label on Modrá";
    EXPECT_EQ(Ink(Form1->CheckBox2), classicInk) << "a check box on Modrá";
    EXPECT_EQ(Ink(Form1->GroupBox3), classicInk) << "a group's title on Modrá";
    EXPECT_EQ(WidgetOf(Form1->Edit1)->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text))
        << "a field keeps the palette's text on the palette's base";
    const std::string path = std::string(TAVENOR_TEST_OUTPUT_DIR) + "/main_window_dark.png";
    ASSERT_TRUE(qtbackend::SaveScreenshot(*Form1, path));

    // The rows start with Klasická, a real change from the Modrá at the start, and end on Modrá
    // again, so the ink has to change to the palette's and back, leaving nothing behind from an
    // earlier pick.
    const struct {
        int item;
        const char* name;
        bool classic;
    } rows[] = {{0, "Klasická follows the palette", false}, {2, "Šedá", true}, {3, "Zelená", true},
                {4, "Žlutá", true}, {1, "Modrá again", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Form1->ComboBox4.UserPick(row.item);
        EXPECT_EQ(Ink(Form1->Label3), row.classic ? classicInk : paletteInk);
        EXPECT_EQ(Ink(Form1->Label14), row.classic ? classicInk : paletteInk);
        const QColor background = window->palette().color(QPalette::Window);
        // Lightness runs from 0 to 255, so 128 asks for the lighter half. Klasická is instead
        // compared with the palette's button colour, (53, 53, 53) here, which differs from its
        // window colour, (45, 45, 45).
        if (row.classic)
            EXPECT_GE(background.lightness(), 128) << "a light background under the dark text";
        else
            EXPECT_EQ(background, QApplication::palette().color(QPalette::Button));
    }
    // The loop ended on Modrá, so Klasická is picked once more for the picture.
    Form1->ComboBox4.UserPick(0);
    ASSERT_TRUE(qtbackend::SaveScreenshot(*Form1, std::string(TAVENOR_TEST_OUTPUT_DIR) + "/main_window_dark_klasicka.png"));
}

} // namespace
} // namespace tavenor::testing
