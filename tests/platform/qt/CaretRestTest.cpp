#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QtTest/QTest>

#include <algorithm>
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
        ASSERT_TRUE(RunUntil([this] { return hours->hasFocus(); }));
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

    // The paints the field gets until it has had `wanted` of them or the caret rests. A loaded
    // machine may hold the blink's timer back, so the blinks are counted, not a fixed time.
    int PaintsUntil(int wanted, const CaretRest& rest)
    {
        PaintCounter counter(hours);
        RunUntil([&] { return counter.count >= wanted || rest.Resting(); });
        return counter.count;
    }

    int desktopFlashTime = 0;
    SampleForm* form = nullptr;
    QLineEdit* hours = nullptr;
};

TEST_F(CaretRestTest, TheCaretStopsBlinkingAfterTheIdleTimeAndBlinksAgainAtTheNextKeyOrClick)
{
    // The blinks are counted while the idle time is long, so that no rest can cut them short.
    CaretRest rest(1h);
    EXPECT_FALSE(rest.Resting());
    EXPECT_GE(PaintsUntil(2, rest), 2) << "a focused field blinks its caret until the rest begins";

    rest.SetIdleTime(600ms);
    ASSERT_TRUE(RunUntil([&rest] { return rest.Resting(); })) << "no rest after the idle time";
    Settle(50);
    EXPECT_EQ(PaintsDuring(500), 0) << "a resting caret repaints nothing";
    EXPECT_EQ(QApplication::cursorFlashTime(), 0);

    QTest::keyClick(hours, Qt::Key_End);
    EXPECT_FALSE(rest.Resting()) << "a key wakes the caret";
    EXPECT_EQ(QApplication::cursorFlashTime(), 200) << "with the desktop's blink rate";
    rest.SetIdleTime(1h);
    EXPECT_GE(PaintsUntil(2, rest), 2);

    rest.SetIdleTime(600ms);
    ASSERT_TRUE(RunUntil([&rest] { return rest.Resting(); }));
    QTest::mouseClick(hours, Qt::LeftButton);
    EXPECT_FALSE(rest.Resting()) << "a click wakes the caret";
}

TEST_F(CaretRestTest, InputKeepsTheCaretBlinkingAndTheRestEndsWithTheProgram)
{
    {
        // Keys half the idle time apart, for twice the idle time. A loaded machine may leave a
        // longer gap between two of them, after which a rest is right: so a rest is wrong only
        // where no gap came near the idle time (the rest's timer may end up to 5% early).
        using Clock = std::chrono::steady_clock;
        CaretRest rest(400ms);
        Clock::time_point last = Clock::now();
        Clock::duration longestGap{};
        for (int i = 0; i < 4; ++i) {
            Settle(200);
            QTest::keyClick(hours, Qt::Key_End);
            longestGap = std::max(longestGap, Clock::now() - last);
            last = Clock::now();
        }
        EXPECT_TRUE(!rest.Resting() || longestGap >= 380ms)
            << "each key starts the idle time afresh; the longest gap between keys was "
            << std::chrono::duration_cast<std::chrono::milliseconds>(longestGap).count() << " ms";
        ASSERT_TRUE(RunUntil([&rest] { return rest.Resting(); }));
    }
    EXPECT_EQ(QApplication::cursorFlashTime(), 200) << "carets blink again once the rest is gone";
}

} // namespace
} // namespace qtbackend::testing
