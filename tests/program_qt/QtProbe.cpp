// The window behaviour suite's probe on the Qt backend (offscreen): what the widgets show, read
// from the widgets and their accessible interfaces, and the user's input as Qt's test events.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <optional>

#include "platform/os/TemporaryProgramFolders.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/UpDownPeer.h"
#include "platform/qt/WidgetPeer.h"
#include "platform/vcl/Application.h"
#include "program_qt/QtProgramFixture.h"
#include "ui/Startup.h"
#include "window_behaviour/WindowProbe.h"

namespace tavenor::testing {
namespace {

using qtbackend::ToQString;
using qtbackend::ToStdString;
using qtbackend::WidgetOf;

// Reports a missing widget as a test failure and still returns null, so that a caller can give up
// quietly. The probe calls WidgetOf directly where having no widget is an answer and not an error,
// as in Exists, Visible and Focused.
QWidget* Widget(const vcl::TControl& control)
{
    QWidget* widget = WidgetOf(control);
    if (!widget)
        ADD_FAILURE() << control.Name() << " has no widget";
    return widget;
}

// Answers the shared suite's questions from the live widgets and sends its input as Qt events. The
// probe keeps no state of its own, so each answer is what the widgets show at that moment. Clicks
// and keys let the loop run for 20 ms before returning, so their effects can be read straight
// afterwards.
class QtProbe : public WindowProbe {
public:
    bool Exists(const vcl::TControl& control) override { return WidgetOf(control) != nullptr; }

    Place PlaceInForm(const vcl::TControl& control) override
    {
        QWidget* widget = Widget(control);
        if (!widget)
            return {};
        // A window's own position would be a place on the screen, so its corner is given as the
        // origin.
        if (widget->isWindow())
            return {0, 0, widget->width(), widget->height()};
        // mapTo adds up the offsets of all the parents: BitBtn4 at (408, 138) in GroupBox3 at (8,
        // 64) gives (416, 202).
        const QPoint corner = widget->mapTo(widget->window(), QPoint(0, 0));
        return {corner.x(), corner.y(), widget->width(), widget->height()};
    }

    // No slack is allowed: widget geometry is in whole pixels and has to match exactly.
    int PlaceSlack() override { return 0; }

    std::string Text(const vcl::TControl& control) override
    {
        QWidget* widget = Widget(control);
        if (!widget)
            return {};
        // The window is dealt with first, as its text is its caption; the other kinds are told
        // apart by their Qt class, and one not listed gives an empty text without a failure.
        if (widget->isWindow())
            return ToStdString(widget->windowTitle());
        if (auto* field = qobject_cast<QLineEdit*>(widget))
            return ToStdString(field->text());
        // Qt separates lines with a single line feed, while the suite gets them as carriage return
        // and line feed, so "a\nb" is returned as "a\r\nb".
        if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
            return ToStdString(memo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
        if (auto* list = qobject_cast<QComboBox*>(widget))
            return ToStdString(list->currentText());
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            return ToStdString(group->title());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            return ToStdString(button->text());
        if (auto* label = qobject_cast<QLabel*>(widget))
            return ToStdString(label->text());
        return {};
    }

    std::vector<std::string> Items(const vcl::TComboBox& list) override
    {
        std::vector<std::string> items;
        // qobject_cast accepts null, so a missing widget or one that is not a list gives an empty
        // result.
        if (auto* combo = qobject_cast<QComboBox*>(Widget(list)))
            for (int i = 0; i < combo->count(); ++i)
                items.push_back(ToStdString(combo->itemText(i)));
        return items;
    }

    bool Visible(const vcl::TControl& control) override
    {
        const QWidget* widget = WidgetOf(control);
        return widget && widget->isVisible();
    }

    bool Enabled(const vcl::TControl& control) override
    {
        const QWidget* widget = Widget(control);
        return widget && widget->isEnabled();
    }

    bool Checked(const vcl::TCheckBox& box) override
    {
        auto* button = qobject_cast<QAbstractButton*>(Widget(box));
        return button && button->isChecked();
    }

    bool Focused(const vcl::TControl& control) override
    {
        const QWidget* widget = WidgetOf(control);
        return widget && QApplication::focusWidget() == widget && widget->hasFocus();
    }

    std::optional<ShownSelection> Selection(const vcl::TEdit& field) override
    {
        auto* edit = qobject_cast<QLineEdit*>(Widget(field));
        // No selection is reported as no value, so it cannot be confused with one at position 0.
        if (!edit || !edit->hasSelectedText())
            return std::nullopt;
        return ShownSelection{edit->selectionStart(), static_cast<int>(edit->selectedText().size())};
    }

    std::string Tooltip(const vcl::TControl& control) override
    {
        const QWidget* widget = Widget(control);
        return widget ? ToStdString(widget->toolTip()) : std::string();
    }

    bool ScrollBarShown(const vcl::TMemo& memo) override
    {
        auto* box = qobject_cast<QPlainTextEdit*>(Widget(memo));
        return box && box->verticalScrollBar()->isVisible();
    }

    std::optional<std::string> AccessibleName(const vcl::TControl& control) override
    {
        // A missing widget gives no interface and therefore no value, which stays distinct from an
        // interface whose name is empty.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Widget(control));
        if (!accessible)
            return std::nullopt;
        return ToStdString(accessible->text(QAccessible::Name));
    }

    std::optional<std::string> AccessibleDescription(const vcl::TControl& control) override
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Widget(control));
        if (!accessible)
            return std::nullopt;
        return ToStdString(accessible->text(QAccessible::Description));
    }

    std::string WhyAccessibilityUnreadable() override { return {}; }

    void Click(const vcl::TControl& control) override
    {
        QWidget* widget = Widget(control);
        if (!widget)
            return;
        // In a field the click lands near the left edge, so the caret goes before the first
        // character whatever the text's length; other widgets are clicked in the middle.
        if (qobject_cast<QLineEdit*>(widget))
            QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, widget->height() / 2));
        else
            QTest::mouseClick(widget, Qt::LeftButton);
        Settle(20);
    }

    // Sends one event for each UTF-16 unit and, unlike Click and Key, does not run the loop
    // afterwards, so posted work waits until the caller settles.
    void Type(const vcl::TControl& control, const std::string& text) override
    {
        QWidget* widget = Widget(control);
        // Key events carrying their text: Qt's key clicks take only Latin-1.
        for (const QChar c : ToQString(text))
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    void Key(const vcl::TControl& control, ProbeKey key) override
    {
        QWidget* widget = Widget(control);
        switch (key) {
        case ProbeKey::Up: QTest::keyClick(widget, Qt::Key_Up); break;
        case ProbeKey::Down: QTest::keyClick(widget, Qt::Key_Down); break;
        case ProbeKey::Tab: QTest::keyClick(widget, Qt::Key_Tab); break;
        // There is no separate key for going back; it is Tab with Shift held.
        case ProbeKey::BackTab: QTest::keyClick(widget, Qt::Key_Tab, Qt::ShiftModifier); break;
        case ProbeKey::Enter: QTest::keyClick(widget, Qt::Key_Return); break;
        case ProbeKey::Backspace: QTest::keyClick(widget, Qt::Key_Backspace); break;
        }
        Settle(20);
    }

    void ClickArrow(const vcl::TUpDown& spin, bool up) override
    {
        // The arrows belong to the Qt peer, so a spin without such a peer is reported as a failure
        // and nothing is clicked.
        auto* peer = dynamic_cast<qtbackend::UpDownPeer*>(spin.Peer());
        if (!peer) {
            ADD_FAILURE() << spin.Name() << " has no spin widget";
            return;
        }
        QTest::mouseClick(up ? peer->UpButton() : peer->DownButton(), Qt::LeftButton);
        Settle(20);
    }

    // The qualified name is needed: a plain Settle here would find this method and call itself
    // without end.
    void Settle(int milliseconds) override { tavenor::testing::Settle(milliseconds); }
};

class QtRunningProgram : public RunningProgram {
public:
    // The folders must be filled before CreateProgram, so that the program finds its data when it
    // starts. Expectations are used instead of assertions because googletest's ASSERT macros
    // return from the function, which a constructor does not allow.
    QtRunningProgram()
    {
        folders_.emplace("tavenor-qt", "alice");
        for (const char* name : {"names.dat", "bmp", "glyphs"})
            folders_->CopyIntoProgramFolder(std::string(TAVENOR_SOURCE_DIR "/data/") + name, name);
        CreateProgram();
        vcl::Application->BeginRun();
        QWidget* window = WidgetOf(*Form1);
        EXPECT_TRUE(window && QTest::qWaitForWindowExposed(window)) << "the main window shows";
        if (window) {
            // Keyboard focus exists only in the active window, so being exposed is not enough for
            // what the probe asks about focus.
            EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << "and is the active window";
        }
        tavenor::testing::Settle();
    }

    // The members are destroyed after this body, so the temporary folders are still there while
    // the program shuts down and its last posted work runs.
    ~QtRunningProgram() override
    {
        DestroyProgram();
        tavenor::testing::Settle(10);
    }

    WindowProbe& Probe() override { return probe_; }

private:
    // Optional, so that the constructor's body can create it with its arguments before it copies
    // the data.
    std::optional<os::TemporaryProgramFolders> folders_;
    QtProbe probe_;
};

} // namespace

// The caller owns the running program, and letting go of the pointer shuts it down. Form1 and
// Application are globals, so one program must be gone before the next is started.
std::unique_ptr<RunningProgram> StartProgramOnThisBackend()
{
    return std::make_unique<QtRunningProgram>();
}

std::string BackendName()
{
    return "Qt (offscreen)";
}

} // namespace tavenor::testing
