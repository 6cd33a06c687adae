#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QtTest/QTest>

#include <chrono>

#include "QtTestSupport.h"
#include "SampleForm.h"
#include "platform/qt/CaretRest.h"
#include "platform/qt/WidgetPeer.h"

namespace qtbackend::testing {
namespace {

using namespace std::chrono_literals;

// Counts the paint events a widget gets: a blinking caret repaints its field at every blink.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

// Real time runs here: the blinking is Qt's own timer. A fast blink (every 100 ms) and a short
// rest keep the test near two seconds.
class CaretRestTest : public QtFixture {
protected:
    void SetUp() override
    {
        QtFixture::SetUp();
        // The platform's own rest waits for an hour here, so only the one under test acts.
        Platform().Carets().SetIdleTime(1h);
        desktopFlashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(200);
        app->CreateForm(form);
        app->BeginRun();
        ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(*form)));
        hours = qobject_cast<QLineEdit*>(WidgetOf(form->Edit1));
        ASSERT_NE(hours, nullptr);
        ASSERT_TRUE(RunUntil([this] { return hours->hasFocus(); }, 2000));
    }
    void TearDown() override
    {
        QtFixture::TearDown();
        QApplication::setCursorFlashTime(desktopFlashTime);
        Platform().Carets().SetIdleTime(10s);
    }

    int PaintsDuring(int milliseconds)
    {
        PaintCounter counter(hours);
        Settle(milliseconds);
        return counter.count;
    }

    int desktopFlashTime = 0;
    SampleForm* form = nullptr;
    QLineEdit* hours = nullptr;
};

TEST_F(CaretRestTest, TheCaretStopsBlinkingAfterTheIdleTimeAndBlinksAgainAtTheNextKeyOrClick)
{
    CaretRest rest(600ms);
    EXPECT_FALSE(rest.Resting());
    EXPECT_GE(PaintsDuring(350), 2) << "a focused field blinks its caret until the rest begins";

    ASSERT_TRUE(RunUntil([&rest] { return rest.Resting(); }, 2000)) << "no rest after the idle time";
    Settle(50);
    EXPECT_EQ(PaintsDuring(500), 0) << "a resting caret repaints nothing";
    EXPECT_EQ(QApplication::cursorFlashTime(), 0);

    QTest::keyClick(hours, Qt::Key_End);
    EXPECT_FALSE(rest.Resting()) << "a key wakes the caret";
    EXPECT_EQ(QApplication::cursorFlashTime(), 200) << "with the desktop's blink rate";
    EXPECT_GE(PaintsDuring(350), 2);

    ASSERT_TRUE(RunUntil([&rest] { return rest.Resting(); }, 2000));
    QTest::mouseClick(hours, Qt::LeftButton);
    EXPECT_FALSE(rest.Resting()) << "a click wakes the caret";
}

TEST_F(CaretRestTest, InputKeepsTheCaretBlinkingAndTheRestEndsWithTheProgram)
{
    {
        CaretRest rest(400ms);
        for (int i = 0; i < 4; ++i) {
            Settle(200);
            QTest::keyClick(hours, Qt::Key_End);
        }
        EXPECT_FALSE(rest.Resting()) << "each key starts the idle time afresh";
        ASSERT_TRUE(RunUntil([&rest] { return rest.Resting(); }, 2000));
    }
    EXPECT_EQ(QApplication::cursorFlashTime(), 200) << "carets blink again once the rest is gone";
}

} // namespace
} // namespace qtbackend::testing
