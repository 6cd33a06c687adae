// What only the Qt backend has of the main window (offscreen): its frame's hints, the accessible
// tree the AT-SPI bridge serves, text set by assistive tools, the dark palette, and a screenshot
// left in the build tree. What every backend shows is the window behaviour suite's
// (tests/window_behaviour/), which runs on this backend too.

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

using QtWindowTest = QtProgramFixture;

// The window's frame, which the backend asks of the window system.
TEST_F(QtWindowTest, TheWindowIsFixedInSizeWithAMinimizeButtonAndItsListsTakeNoTypedText)
{
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    for (const vcl::TComboBox* list : {&Form1->ComboBox1, &Form1->ComboBox2, &Form1->ComboBox3, &Form1->ComboBox4})
        EXPECT_FALSE(WidgetAs<QComboBox>(*list)->isEditable()) << "a drop-down list takes no typed text";
}

// What assistive tools read, through Qt's accessible interfaces (which the AT-SPI bridge serves).
TEST_F(QtWindowTest, AssistiveToolsSeeTheWindowAsItIsSeen)
{
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(window);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->role(), QAccessible::Window) << "the main window is a frame, not a filler";
    EXPECT_EQ(frame->text(QAccessible::Name), QStringLiteral("Tavenor 1.0 CZ"));
    QWidget* separator = WidgetOf(Form1->e);
    bool separatorListed = false;
    for (int i = 0; i < frame->childCount(); ++i)
        if (QAccessibleInterface* child = frame->child(i); child && child->object() == separator)
            separatorListed = true;
    EXPECT_FALSE(separatorListed) << "the hidden date-separator field is not in the tree";
    EXPECT_EQ(frame->indexOfChild(QAccessible::queryAccessibleInterface(WidgetOf(Form1->BitBtn1))) >= 0, true);

    QAccessibleInterface* colours = QAccessible::queryAccessibleInterface(WidgetOf(Form1->ComboBox4));
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->role(), QAccessible::ComboBox);
    EXPECT_EQ(colours->text(QAccessible::Name), QStringLiteral("Barva pozadí")) << "named by its label, not by Modrá";
    EXPECT_EQ(colours->text(QAccessible::Value), QStringLiteral("Modrá"));
    EXPECT_EQ(colours->text(QAccessible::Description), QStringLiteral("barva pozadí všech dialogů"));
    const auto labels = colours->relations(QAccessible::Label);
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.first().first->object(), WidgetOf(Form1->Label14)) << "labelled by Barva pozadí";

    auto* spin = dynamic_cast<qtbackend::UpDownPeer*>(Form1->UpDown1.Peer());
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->UpButton()->accessibleName(), QStringLiteral("hodiny nahoru"));
    EXPECT_EQ(spin->DownButton()->accessibleName(), QStringLiteral("hodiny dolů"));
    EXPECT_EQ(WidgetOf(Form1->BitBtn4)->accessibleName(), QStringLiteral("Hledat zvuk alarmu"));
}

// Voice control and on-screen keyboards set a field's text through its accessible interface: it
// is the user's edit, which the field's rule sees; the program's own writes are not.
TEST_F(QtWindowTest, TextSetByAnAssistiveToolIsTheUsersEdit)
{
    QAccessibleInterface* hours = QAccessible::queryAccessibleInterface(WidgetOf(Form1->Edit1));
    ASSERT_NE(hours, nullptr);
    ASSERT_NE(hours->editableTextInterface(), nullptr);
    hours->editableTextInterface()->replaceText(0, hours->textInterface()->characterCount(), QStringLiteral("30"));
    Settle();
    EXPECT_EQ(Form1->Edit1.Text(), "0") << "30 reached the hours' rule, which wraps it to 0";
    EXPECT_EQ(WidgetAs<QLineEdit>(Form1->Edit1)->text(), QStringLiteral("0"));

    int changes = 0;
    const vcl::TNotifyEvent rule = Form1->Edit7.OnChange;
    Form1->Edit7.OnChange = [&](vcl::TComponent* sender) {
        ++changes;
        if (rule)
            rule(sender);
    };
    QAccessibleInterface* message = QAccessible::queryAccessibleInterface(WidgetOf(Form1->Edit7));
    message->editableTextInterface()->replaceText(0, 0, QStringLiteral("Čaj"));
    Settle();
    EXPECT_EQ(Form1->Edit7.Text(), "Čaj");
    EXPECT_EQ(changes, 1);
    Form1->Edit7.SetText("Káva");
    Settle();
    EXPECT_EQ(changes, 2) << "the program's write is one change, not echoed back as the user's";
    EXPECT_EQ(WidgetAs<QLineEdit>(Form1->Edit7)->text(), QStringLiteral("Káva"));
}

TEST_F(QtWindowTest, AScreenshotOfTheMainWindowIsLeftInTheBuildTree)
{
    const std::string path = std::string(TAVENOR_TEST_OUTPUT_DIR) + "/main_window.png";
    ASSERT_TRUE(qtbackend::SaveScreenshot(*Form1, path));
    const QImage image(qtbackend::ToQString(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(515, 343));
    EXPECT_EQ(image.pixelColor(3, 3), window->palette().color(QPalette::Window)) << "the window's background";
}

// The same window under a dark desktop palette (Fusion's, darkened as dark themes do).
class DarkPaletteTest : public QtWindowTest {
protected:
    void SetUp() override
    {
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
        QtWindowTest::SetUp();
    }
    void TearDown() override
    {
        QtWindowTest::TearDown();
        QApplication::setPalette(lightPalette);
    }

    QColor Ink(const vcl::TControl& control) { return WidgetOf(control)->palette().color(QPalette::WindowText); }

    QPalette lightPalette;
};

TEST_F(DarkPaletteTest, TextsOnTheWindowsColoursStayDarkAndKlasickaFollowsThePalette)
{
    const QColor classicInk(0, 0, 0);
    const QColor paletteInk = QApplication::palette().color(QPalette::WindowText);
    EXPECT_EQ(Ink(Form1->Label3), classicInk) << "a label on Modrá";
    EXPECT_EQ(Ink(Form1->CheckBox2), classicInk) << "a check box on Modrá";
    EXPECT_EQ(Ink(Form1->GroupBox3), classicInk) << "a group's title on Modrá";
    EXPECT_EQ(WidgetOf(Form1->Edit1)->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text))
        << "a field keeps the palette's text on the palette's base";
    const std::string path = std::string(TAVENOR_TEST_OUTPUT_DIR) + "/main_window_dark.png";
    ASSERT_TRUE(qtbackend::SaveScreenshot(*Form1, path));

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
        if (row.classic)
            EXPECT_GE(background.lightness(), 128) << "a light background under the dark text";
        else
            EXPECT_EQ(background, QApplication::palette().color(QPalette::Button));
    }
    Form1->ComboBox4.UserPick(0);
    ASSERT_TRUE(qtbackend::SaveScreenshot(*Form1, std::string(TAVENOR_TEST_OUTPUT_DIR) + "/main_window_dark_klasicka.png"));
}

} // namespace
} // namespace tavenor::testing
