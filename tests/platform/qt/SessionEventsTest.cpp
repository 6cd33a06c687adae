// The end of the session and of the process on the Qt backend: SIGTERM, SIGINT and SIGHUP, and
// the quit request in which Qt delivers the session manager's end, reach the application as
// EndSession from inside whatever loop runs, and close the box that is open; SIGUSR1 is a second
// start.

#include <gtest/gtest.h>

#include <QMessageBox>

#include <signal.h>

#include "QtTestSupport.h"
#include "platform/qt/SessionEvents.h"
#include "platform/qt/WidgetPeer.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/MessageBox.h"

namespace qtbackend::testing {
namespace {

class SessionEventsTest : public QtFixture {
protected:
    void SetUp() override
    {
        QtFixture::SetUp();
        app->CreateForm(mainForm);
        mainForm->SetClientSize(200, 100);
        app->BeginRun();
        stores = 0;
        app->OnEndSession = [this](vcl::TComponent*) {
            ++stores;
            unattendedWhileStoring = app->Unattended();
        };
    }

    // Asks a question in a box, and `whileOpen` happens once the box is up; returns the answer.
    int AskWhile(const std::function<void()>& whileOpen)
    {
        WhenOpen<QMessageBox>([whileOpen](QMessageBox&) { whileOpen(); });
        return vcl::MessageBoxA(mainForm, "Opravdu chcete zrušit alarm?", "Zrušení alarmu",
                                vcl::MB_ICONQUESTION | vcl::MB_YESNO);
    }

    vcl::TForm* mainForm = nullptr;
    int stores = 0;
    bool unattendedWhileStoring = false;
};

TEST_F(SessionEventsTest, EachEndingSignalStoresAndEndsFromInsideAnOpenBox)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        TearDown();
        SetUp();
        const int answer = AskWhile([signal] { raise(signal); });
        EXPECT_EQ(answer, vcl::IDNO) << "the box closed without the user's answer, which counts as No";
        EXPECT_EQ(stores, 1) << "the state was stored once";
        EXPECT_TRUE(unattendedWhileStoring) << "with no box to be answered meanwhile";
        EXPECT_TRUE(app->Terminated()) << "and the program ends";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no box is left open";
    }
}

TEST_F(SessionEventsTest, TheSessionManagersEndStoresAndEndsInsteadOfQtClosingTheWindows)
{
    AskWhile([] {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
    });
    EXPECT_EQ(stores, 1);
    EXPECT_TRUE(app->Terminated());
    EXPECT_TRUE(WidgetOf(*mainForm)->isVisible()) << "the program, not Qt, ends the windows";
}

TEST_F(SessionEventsTest, ASaveRequestStoresAndTheProgramRunsOn)
{
    Platform().Session().SaveState(); // what the session manager's save request calls
    EXPECT_EQ(stores, 1);
    EXPECT_TRUE(unattendedWhileStoring);
    EXPECT_FALSE(app->Terminated());
    EXPECT_FALSE(app->Unattended());
}

TEST_F(SessionEventsTest, SigusrOneIsASecondStart)
{
    int secondStarts = 0;
    app->OnSecondStart = [&secondStarts](vcl::TComponent*) { ++secondStarts; };
    raise(SIGUSR1);
    EXPECT_TRUE(RunUntil([&secondStarts] { return secondStarts == 1; }));
    EXPECT_EQ(stores, 0);
    EXPECT_FALSE(app->Terminated());
}

} // namespace
} // namespace qtbackend::testing
