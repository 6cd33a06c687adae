#pragma once

#include <QObject>

#include <memory>

class QSessionManager;

namespace qtbackend {

class SignalPipe;

// What the desktop and the system tell the program about its end, turned into the application
// object's events:
// - the session manager's requests to save (X11 session management: commit the data, save the
//   state): the program stores its state and runs on;
// - the session's end (the session manager's "die", which Qt delivers as a quit request) and
//   SIGTERM, SIGINT and SIGHUP, as sent at logout and shutdown: the program stores its state and
//   ends; any box or dialog still open is closed without an answer;
// - SIGUSR1, the wake-up of a second start that found this copy through its lock file: the
//   application's second start.
// Does not: run anything inside a signal handler (see SignalPipe).
class SessionEvents : public QObject {
    Q_OBJECT
public:
    SessionEvents();
    ~SessionEvents() override;

    // The session ends, or the process has been told to end.
    void EndProgram();
    // The session manager asks for the program's state.
    void SaveState();

private:
    void Signalled(int signal);

    std::unique_ptr<SignalPipe> signalPipe_;
};

} // namespace qtbackend
