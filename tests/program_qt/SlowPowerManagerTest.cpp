// The real program on the Qt backend against a mock logind whose PowerOff takes 30 s: the
// request waits in the running loop, so the clock goes on, and the program gives up within its
// bound with a box that says why in Czech.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <chrono>
#include <set>
#include <string>

#include "platform/logind/LogindPowerService.h"
#include "platform/qt/QtConvert.h"
#include "program_qt/QtProgramFixture.h"
#include "support/PrivateLogind.h"

namespace tavenor::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class SlowPowerManagerTest : public QtProgramFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(logind_.IsSystemBus()) << "the test talks only to its private bus, never the machine's";
        os::Install<os::PowerService>(&service_);
        QtProgramFixture::SetUp();
    }
    void TearDown() override
    {
        QtProgramFixture::TearDown();
        os::Install<os::PowerService>(nullptr);
    }

    PrivateLogind logind_;
    os::LogindPowerService service_;
};

TEST_F(SlowPowerManagerTest, TheClockGoesOnWhileTheRequestIsOutAndTheBoxComesWithinTheBoundInCzech)
{
    logind_.SlowDown("PowerOff", 30);
    auto* clock = WidgetAs<QLabel>(Form1->Label1);
    ASSERT_NE(clock, nullptr);

    // Watches the program from inside its wait: the clock's texts, and the box once it is there.
    std::set<QString> clockTexts;
    QString boxCaption;
    QString boxText;
    Clock::duration boxAfter{};
    const Clock::time_point asked = Clock::now();
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        clockTexts.insert(clock->text());
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || !box->isVisible() || !boxText.isEmpty())
                continue;
            boxAfter = Clock::now() - asked;
            boxCaption = box->windowTitle();
            boxText = box->text();
            box->buttons().constFirst()->click();
        }
    });
    watch.start();

    Form1->Vypnoutpota1.UserClick(); // returns once the box is closed
    watch.stop();

    EXPECT_EQ(boxCaption, QStringLiteral("Akce se nezdařila"));
    EXPECT_EQ(qtbackend::ToStdString(boxText),
              "Počítač se nepodařilo vypnout.\n\nDůvod: správce napájení systému neodpověděl včas.\n\n"
              "Program se nyní ukončí.")
        << "in Czech, without D-Bus's English text";
    EXPECT_GE(boxAfter, 9s) << "the request was out for its bound of about ten seconds";
    EXPECT_LE(boxAfter, 14s) << "and not for the 30 s the power manager takes";
    EXPECT_GE(clockTexts.size(), 8u) << "the clock label changed every second while the request was out";
    EXPECT_TRUE(vcl::Application->Terminated()) << "a closing action still ends the program";
}

} // namespace
} // namespace tavenor::testing
