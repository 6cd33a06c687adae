#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QtTest/QTest>

#include "QtTestSupport.h"
#include "SampleForm.h"
#include "platform/qt/WidgetPeer.h"

namespace qtbackend::testing {
namespace {

class EditPeerTest : public QtFixture {
protected:
    void SetUp() override
    {
        QtFixture::SetUp();
        app->CreateForm(form);
        app->BeginRun();
        window = WidgetOf(*form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        hours = qobject_cast<QLineEdit*>(WidgetOf(form->Edit1));
        message = qobject_cast<QLineEdit*>(WidgetOf(form->Edit7));
        ASSERT_NE(hours, nullptr);
        ASSERT_NE(message, nullptr);
    }

    // Focus as the user's click gives it.
    void FocusByClick(QWidget* widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton);
        ASSERT_TRUE(RunUntil([widget] { return widget->hasFocus(); }));
    }

    static void TypeText(QWidget* widget, const QString& text)
    {
        // keyClicks takes only Latin-1; other letters go as key events carrying their text.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    SampleForm* form = nullptr;
    QWidget* window = nullptr;
    QLineEdit* hours = nullptr;
    QLineEdit* message = nullptr;
};

TEST_F(EditPeerTest, TypingGoesThroughTheFieldsRuleAndTheWidgetShowsItsRewrite)
{
    FocusByClick(hours);
    EXPECT_EQ(form->ActiveControl(), &form->Edit1) << "a click focuses the model's control";
    hours->selectAll();
    form->changes.clear();
    QTest::keyClicks(hours, "30");
    // "3" over the selected "0", then "30": the spin holds it at 24, writes 24, and 24 wraps to 0.
    EXPECT_EQ(form->changes, (std::vector<std::string>{"Edit1=3", "Edit1=30", "Edit1=24", "Edit1=0"}));
    EXPECT_EQ(form->Edit1.Text(), "0");
    EXPECT_EQ(hours->text(), QStringLiteral("0")) << "the widget shows the model's rewrite";

    QTest::keyClicks(hours, "x");
    EXPECT_EQ(hours->text(), QStringLiteral("0")) << "letters give way to the spin's position";
}

TEST_F(EditPeerTest, CzechLettersGoInAtTheUsersCaret)
{
    FocusByClick(message);
    TypeText(message, QStringLiteral("šla"));
    EXPECT_EQ(form->Edit7.Text(), "šla");
    message->setCursorPosition(1); // after "š", as the arrow keys leave it
    TypeText(message, QStringLiteral("ř"));
    QTest::keyClicks(message, "e");
    EXPECT_EQ(form->Edit7.Text(), "šřela");
    EXPECT_EQ(message->text(), QStringLiteral("šřela"));
    EXPECT_EQ(message->cursorPosition(), 3);
    EXPECT_EQ(form->changes.back(), "Edit7=šřela") << "every key press reached OnChange";
}

TEST_F(EditPeerTest, BackspaceAndDeleteTakeWholeCzechLetters)
{
    FocusByClick(message);
    TypeText(message, QStringLiteral("žluť"));
    QTest::keyClick(message, Qt::Key_Backspace);
    EXPECT_EQ(form->Edit7.Text(), "žlu");
    message->setCursorPosition(0);
    QTest::keyClick(message, Qt::Key_Delete);
    EXPECT_EQ(form->Edit7.Text(), "lu");
    EXPECT_EQ(message->text(), QStringLiteral("lu"));
}

TEST_F(EditPeerTest, PasteReachesTheModelAsTheWholeText)
{
    FocusByClick(message);
    TypeText(message, QStringLiteral("ab"));
    message->setCursorPosition(1);
    QGuiApplication::clipboard()->setText(QStringLiteral("vložený text"));
    QTest::keyClick(message, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->Edit7.Text(), "avložený textb");
    EXPECT_EQ(form->changes.back(), "Edit7=avložený textb");
    QTest::keyClicks(message, "!");
    EXPECT_EQ(form->Edit7.Text(), "avložený text!b") << "typing goes on where the paste left the caret";
}

TEST_F(EditPeerTest, EnterIsTheFormsKeyAndMovesTheFocusOn)
{
    FocusByClick(hours);
    QTest::keyClick(hours, Qt::Key_Return);
    EXPECT_EQ(form->ActiveControl(), &form->ComboBox1) << "Enter was swallowed by the key handler and moved on";
    EXPECT_TRUE(WidgetOf(form->ComboBox1)->hasFocus());
    EXPECT_EQ(form->Edit1.Text(), "0");
}

TEST_F(EditPeerTest, TabFollowsTheModelsFocusOrderAndSkipsDisabledControls)
{
    FocusByClick(hours);
    QTest::keyClick(hours, Qt::Key_Tab);
    EXPECT_EQ(form->ActiveControl(), &form->ComboBox1);
    EXPECT_TRUE(WidgetOf(form->ComboBox1)->hasFocus());
    form->Edit7.SetEnabled(false);
    QTest::keyClick(WidgetOf(form->ComboBox1), Qt::Key_Tab);
    EXPECT_EQ(form->ActiveControl(), &form->BitBtn1) << "the group first, then the bottom row; disabled skipped";
    QTest::keyClick(WidgetOf(form->BitBtn1), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(form->ActiveControl(), &form->ComboBox1);
    QTest::keyClick(WidgetOf(form->ComboBox1), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(form->ActiveControl(), &form->Edit1);
    EXPECT_EQ(hours->selectedText(), QStringLiteral("0")) << "tabbing into a field selects it";
}

TEST_F(EditPeerTest, ArrowKeysInAFieldWorkItsSpin)
{
    FocusByClick(hours);
    QTest::keyClick(hours, Qt::Key_Down);
    EXPECT_EQ(form->Edit1.Text(), "23") << "down from 0 reaches -1, which wraps to 23";
    QTest::keyClick(hours, Qt::Key_Up);
    EXPECT_EQ(hours->text(), QStringLiteral("0")) << "up from 23 reaches 24, which wraps to 0";
}

TEST_F(EditPeerTest, ModelFocusMovesTheWidgetFocus)
{
    form->Edit7.SetFocus();
    EXPECT_TRUE(message->hasFocus());
    bool exited = false;
    form->Edit7.OnExit = [&](vcl::TComponent*) { exited = true; };
    FocusByClick(hours);
    EXPECT_TRUE(exited) << "the user's focus change runs OnExit of the field left";
}

TEST_F(EditPeerTest, OnlyTheFocusedFieldOfTheActiveWindowShowsItsSelection)
{
    form->Edit1.SetFocus();
    form->Edit1.SetText("12");
    form->Edit1.SelectAll();
    form->Edit7.SetText("Ahoj");
    form->Edit7.SelectAll();
    EXPECT_EQ(hours->selectedText(), QStringLiteral("12")) << "the focused field shows its selection";
    EXPECT_FALSE(message->hasSelectedText()) << "a field without the focus shows none";
    EXPECT_EQ(form->Edit7.SelLength(), 4) << "but keeps it";

    form->Edit7.SetFocus();
    ASSERT_TRUE(RunUntil([&] { return message->hasSelectedText(); })) << "the kept selection shows with the focus";
    EXPECT_EQ(message->selectedText(), QStringLiteral("Ahoj"));
    EXPECT_FALSE(hours->hasSelectedText()) << "the field left hides its selection";
    EXPECT_EQ(form->Edit1.SelLength(), 2) << "and keeps it";

    // Another window takes the activation: the focused field of the inactive one shows none.
    QWidget other;
    other.setGeometry(600, 400, 100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(message->hasSelectedText()) << "an inactive window shows no selection";
    EXPECT_EQ(form->Edit7.SelLength(), 4);
    other.hide();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(RunUntil([&] { return message->selectedText() == QStringLiteral("Ahoj"); }))
        << "back in the window, the field shows its selection again";
}

TEST_F(EditPeerTest, AKeyboardPickInAListIsTheModelsPick)
{
    form->ComboBox1.SetFocus(); // a click would open the list
    ASSERT_TRUE(WidgetOf(form->ComboBox1)->hasFocus());
    form->changes.clear();
    QTest::keyClick(WidgetOf(form->ComboBox1), Qt::Key_Down);
    EXPECT_EQ(form->ComboBox1.ItemIndex(), 1);
    EXPECT_EQ(form->changes, (std::vector<std::string>{"ComboBox1=Za určitou dobu (minutka)"}));
}

TEST_F(EditPeerTest, TheFieldsMenuSpeaksCzech)
{
    ASSERT_TRUE(Platform().CzechTranslationLoaded()) << "Qt's Czech translation (qt6-translations-l10n)";
    std::unique_ptr<QMenu> menu(message->createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0); // without the shortcut
    ASSERT_FALSE(texts.isEmpty());
    RecordProperty("menu", texts.join(QStringLiteral(", ")).toStdString());
    for (const char* english : {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"})
        EXPECT_FALSE(texts.contains(QString::fromLatin1(english))) << english << " in " << texts.join(", ").toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Vybrat vše"))) << texts.join(", ").toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("&Vložit"))) << texts.join(", ").toStdString();
}

} // namespace
} // namespace qtbackend::testing
