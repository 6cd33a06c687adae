// The message dialog and the about dialog on the Qt backend, as the user sees them when they open:
// the windows' sizes and borders, each control's widget at its place with its text, font and
// colour.

#include <gtest/gtest.h>

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QtTest/QTest>

#include "program_qt/QtProgramFixture.h"
#include "ui/Oaplikaci.h"
#include "ui/Zprava.h"

namespace tavenor::testing {
namespace {

using qtbackend::WidgetOf;

// Each test opens one of the program's ready-made forms with Open and then compares the widgets
// behind its controls with fixed values. Open has to come first: a form has no window until it is
// shown, and the visibility checks hold just for children of a visible window. The expected
// numbers are pixels, counted from the client area's top left corner.
class DialogsTest : public QtProgramFixture {
protected:
    // Opens a dialog as the program does (without the modal wait) and returns its window.
    QWidget* Open(vcl::TForm& form)
    {
        // Show returns at once, while a modal wait would hold the test until somebody closed the
        // dialog.
        form.Show();
        QWidget* dialog = WidgetOf(form);
        // ASSERT can't be used in a function that returns a value, so a null pointer is passed on
        // and the caller stops the test.
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            // Handles events until the window is on the screen and gives false after a timeout.
            // Before that, layout and visibility may not be final.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        }
        return dialog;
    }

    // A fixed-size dialog with a close box only, its client area the given size.
    static void ExpectDialogWindow(QWidget* dialog, const QString& title, QSize client)
    {
        EXPECT_EQ(dialog->windowTitle(), title);
        // QWidget::size() leaves out the window frame, so this is the client area.
        EXPECT_EQ(dialog->size(), client);
        // Equal limits leave the user no size to drag the window to.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "not resizable";
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint) << "a close box only";
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    }

    // A button at its place with its text and its kind's standard picture.
    static void ExpectButton(QPushButton* button, QRect place, const QString& text, QStyle::StandardPixmap picture)
    {
        // This ends the helper but not the test that called it, which goes on with its next line.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->geometry(), place);
        EXPECT_EQ(button->text(), text);
        // Two null icons would give two equal empty images, and the comparison below would pass
        // without a picture.
        ASSERT_FALSE(button->icon().isNull());
        // QIcon has no comparison of its own, so both icons are drawn at 16 by 16 and compared
        // pixel by pixel. The expected one comes from the button's own style, so the check holds
        // under any style.
        EXPECT_EQ(button->icon().pixmap(16, 16).toImage(),
                  button->style()->standardIcon(picture, nullptr, button).pixmap(16, 16).toImage())
            << "the button kind's standard picture";
        EXPECT_TRUE(button->isVisible());
    }
};

TEST_F(DialogsTest, TheMessageDialogShowsAnEmptyMemoOverItsOkButton)
{
    TForm3& form = *Form3;
    // Must come before Open, which creates the window.
    EXPECT_EQ(WidgetOf(form), nullptr) << "a dialog never opened has no window yet";
    QWidget* dialog = Open(form);
    ASSERT_NE(dialog, nullptr);
    ExpectDialogWindow(dialog, QStringLiteral("Zpráva"), QSize(201, 155));

    // WidgetAs gives null when the control has no widget of this type, so the pointer is asserted
    // before use.
    auto* memo = WidgetAs<QPlainTextEdit>(form.Memo1);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->geometry(), QRect(8, 8, 185, 97));
    EXPECT_EQ(memo->toPlainText(), QString()) << "empty at start, after Color.dat passed through it";
    EXPECT_EQ(memo->font().family(), QStringLiteral("DejaVu Sans")) << "the design's MS Sans Serif";
    EXPECT_EQ(memo->font().pixelSize(), 11);
    EXPECT_TRUE(memo->isVisible());
    ExpectButton(WidgetAs<QPushButton>(form.BitBtn1), QRect(60, 120, 81, 25), QStringLiteral("OK"),
                 QStyle::SP_DialogOkButton);
}

TEST_F(DialogsTest, TheAboutDialogShowsItsLinesInTheirFontsAndColours)
{
    TForm4& form = *Form4;
    QWidget* dialog = Open(form);
    ASSERT_NE(dialog, nullptr);
    ExpectDialogWindow(dialog, QStringLiteral("O aplikaci"), QSize(255, 219));

    struct Line {
        const char* name;
        const vcl::TLabel& label;
        QString text;
        QPoint place;
        int pixels;
        bool italic;
        QColor colour;
    };
    // Lines with no colour of their own take the application's text colour, which depends on the
    // theme, so it is asked for here. The author heading is black by its own setting and is
    // compared with fixed black.
    const QColor windowText = QApplication::palette().color(QPalette::WindowText);
    const Line lines[] = {
        {"name and version", form.Label1, QStringLiteral("Tavenor 1.0 CZ"), {36, 16}, 19, false, QColor(0, 0, 128)},
        {"author heading", form.Label2, QStringLiteral("Autor:"), {30, 56}, 16, true, QColor(0, 0, 0)},
        {"author", form.Label3, QStringLiteral("Tým Tavenor"), {94, 56}, 16, false, QColor(0, 128, 128)},
        {"e-mail heading", form.Label4, QStringLiteral("Email:"), {14, 88}, 16, true, windowText},
        {"e-mail", form.Label5, QStringLiteral("neuvedeno"), {78, 88}, 16, false, QColor(0, 128, 128)},
        {"rights", form.Label6, QStringLiteral("© 2026 Tým Tavenor"), {8, 120}, 13, false, windowText},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.name);
        auto* label = WidgetAs<QLabel>(line.label);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), line.text);
        EXPECT_EQ(label->pos(), line.place);
        EXPECT_TRUE(label->isVisible());
        // The text is drawn in a substitute font that may run wider than the design's. A label
        // narrower than the text's advance would cut off its end.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(line.text)) << "the whole line is seen";
        EXPECT_EQ(label->font().family(), QStringLiteral("DejaVu Sans")) << "the design's Verdana";
        EXPECT_EQ(label->font().pixelSize(), line.pixels);
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(label->font().italic(), line.italic);
        // The colour is read from the label's palette, so this checks what was set and not the
        // pixels on the screen.
        EXPECT_EQ(label->palette().color(QPalette::WindowText), line.colour);
    }
    ExpectButton(WidgetAs<QPushButton>(form.BitBtn1), QRect(28, 184, 93, 25), QStringLiteral("Zavřít"),
                 QStyle::SP_DialogCloseButton);
}

} // namespace
} // namespace tavenor::testing
