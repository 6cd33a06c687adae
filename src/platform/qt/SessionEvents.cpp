#include "platform/qt/SessionEvents.h"

#include <QApplication>
#include <QDialog>
#include <QSessionManager>

#include <signal.h>

#include "platform/qt/SignalPipe.h"
#include "platform/vcl/Application.h"

namespace qtbackend {

SessionEvents::SessionEvents()
{
    signalPipe_ = std::make_unique<SignalPipe>(std::initializer_list<int>{SIGTERM, SIGINT, SIGHUP, SIGUSR1},
                                            [this](int signal) { Signalled(signal); });
    // A save request may come while the program is in a box; it is answered at once either way.
    // The saved alarm is both the user's data and what the next start restores, so either kind
    // of request stores it.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { SaveState(); });
    connect(qApp, &QGuiApplication::saveStateRequest, this, [this](QSessionManager&) { SaveState(); });
}

SessionEvents::~SessionEvents() = default;

void SessionEvents::Signalled(int signal)
{
    if (signal == SIGUSR1) {
        if (vcl::Application)
            vcl::Application->SecondStart();
        return;
    }
    EndProgram();
}

void SessionEvents::SaveState()
{
    if (vcl::Application)
        vcl::Application->EndSession(vcl::AfterStoring::RunOn);
}

void SessionEvents::EndProgram()
{
    if (!vcl::Application)
        return;
    vcl::Application->EndSession(vcl::AfterStoring::End);
    // The program's own waits end once the application has been told to end; Qt's dialogs wait
    // in loops of their own, which end here without an answer (a question's answer is then No).
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
            dialog->reject();
}

} // namespace qtbackend
