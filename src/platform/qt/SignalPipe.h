#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <initializer_list>
#include <memory>

namespace qtbackend {

// Turns POSIX signals into events of the main loop. The handler only writes the signal's number
// into a pipe, which is all a signal handler may safely do; a socket notifier on the pipe's other
// end reads it inside whatever loop runs then (the main loop or a box's), and hands it on.
// One pipe for the process: a second one while the first lives is refused.
// Does not: handle anything inside the signal handler, or keep signals from reaching a child.
class SignalPipe : public QObject {
    Q_OBJECT
public:
    SignalPipe(std::initializer_list<int> signalNumbers, std::function<void(int)> onSignal);
    // Puts the handlers that were there before back.
    ~SignalPipe() override;
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

private slots:
    void Readable();

private:
    std::function<void(int)> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
    int readEnd_ = -1;
};

} // namespace qtbackend
