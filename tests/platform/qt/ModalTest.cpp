#include <chrono>

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "QtTestSupport.h"
#include "platform/qt/WidgetPeer.h"
#include "platform/vcl/BitBtn.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Timer.h"

namespace qtbackend::testing {
namespace {

// The warning dialog's shape: a dialog border and an OK button that gives its result.
class ModalForm : public vcl::TForm {
public:
    explicit ModalForm(vcl::TComponent* owner) : TForm(owner)
    {
        SetCaption("Upozornění");
        SetBorder(vcl::FormBorder::Dialog);
        SetClientSize(298, 121);
        BitBtn1.SetParent(this);
        BitBtn1.SetBounds(40, 88, 75, 25);
        BitBtn1.SetCaption("OK");
        BitBtn1.SetButtonKind(vcl::TBitBtnKind::bkOK);
        BitBtn1.SetModalResult(vcl::mrOk);
    }
    vcl::TBitBtn BitBtn1{this};
};

class ModalTest : public QtFixture {
protected:
    void SetUp() override
    {
        QtFixture::SetUp();
        app->CreateForm(mainForm);
        app->CreateForm(dialog);
        mainForm->SetClientSize(200, 100);
        app->BeginRun();
        ticker.SetInterval(20);
        ticker.SetOnTimer([this](vcl::TComponent*) { ++ticks; });
        ticker.Loaded();
    }
    void TearDown() override
    {
        ticker.SetEnabled(false);
        QtFixture::TearDown();
    }

    // Runs `act` once the dialog's wait has gone on for a while: once the ticker has ticked three
    // times in it, or after five seconds. A loaded machine may hold a timer back for a while, so
    // a fixed time in the wait says nothing about its ticks; one in which they never come still
    // ends, and the test says so.
    void DuringTheWait(std::function<void()> act)
    {
        const int before = ticks;
        const auto began = std::chrono::steady_clock::now();
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [this, act, poll, before, began] {
            if (ticks - before < 3 && std::chrono::steady_clock::now() - began < std::chrono::seconds(5))
                return;
            poll->stop();
            poll->deleteLater();
            QWidget* window = WidgetOf(*dialog);
            shownModal = window && window->isVisible() && window->windowModality() == Qt::ApplicationModal &&
                         QApplication::activeModalWidget() == window;
            ticksDuringWait = ticks;
            act();
        });
        poll->start(10);
    }

    vcl::TForm* mainForm = nullptr;
    ModalForm* dialog = nullptr;
    vcl::TTimer ticker{nullptr};
    int ticks = 0;
    int ticksDuringWait = 0;
    bool shownModal = false;
};

TEST_F(ModalTest, AModalFormBlocksTheOthersAndEndsWithItsButtonsResult)
{
    DuringTheWait([this] { QTest::mouseClick(WidgetOf(dialog->BitBtn1), Qt::LeftButton); });
    const int ticksBefore = ticks;
    EXPECT_EQ(dialog->ShowModal(), vcl::mrOk);
    EXPECT_TRUE(shownModal) << "the window was application-modal while the model waited";
    EXPECT_GE(ticksDuringWait - ticksBefore, 3) << "timers went on inside the wait";
    QWidget* window = WidgetOf(*dialog);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowModality(), Qt::NonModal);
}

TEST_F(ModalTest, HidingTheFormEndsTheWaitWithoutAResult)
{
    DuringTheWait([this] { dialog->Hide(); });
    EXPECT_EQ(dialog->ShowModal(), vcl::mrNone);
    EXPECT_TRUE(shownModal);
    EXPECT_FALSE(WidgetOf(*dialog)->isVisible());
}

TEST_F(ModalTest, TheCloseBoxOfAModalFormCancelsIt)
{
    DuringTheWait([this] { WidgetOf(*dialog)->close(); });
    EXPECT_EQ(dialog->ShowModal(), vcl::mrCancel);
    EXPECT_FALSE(WidgetOf(*dialog)->isVisible());
}

} // namespace
} // namespace qtbackend::testing
