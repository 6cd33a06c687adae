/*
 * Carries POSIX signals into the Qt loop through a non-blocking pipe. The constructor makes the
 * pipe, puts a notifier on its read end and only then installs the handler, which writes one byte
 * per signal; Readable turns those bytes back into callback calls. The write end and the replaced
 * handlers are process-wide, since a signal handler gets no object pointer.
 */
#include "platform/qt/SignalPipe.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace qtbackend {

namespace {

// Written by the signal handler, so a plain int that is set before any handler is installed.
volatile sig_atomic_t writeEnd = -1;

struct SavedHandler {
    int signal;
    struct sigaction previous;
};
std::vector<SavedHandler> savedHandlers;

extern "C" void WriteSignalNumber(int signal)
{
    // The interrupted code may not have read its own errno yet, and write can change it.
    const int savedErrno = errno;
    const auto number = static_cast<unsigned char>(signal);
    // A full pipe drops the byte: the signals waiting in it already end or wake the program.
    [[maybe_unused]] const ssize_t written = write(writeEnd, &number, 1);
    errno = savedErrno;
}

} // namespace

SignalPipe::SignalPipe(std::initializer_list<int> signalNumbers, std::function<void(int)> onSignal)
    : onSignal_(std::move(onSignal))
{
    if (writeEnd != -1)
        throw std::logic_error("one signal pipe per process");
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot make the signal pipe");
    readEnd_ = ends[0];
    writeEnd = ends[1];
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &SignalPipe::Readable);

    for (const int signal : signalNumbers) {
        struct sigaction action {};
        action.sa_handler = WriteSignalNumber;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        SavedHandler saved{signal, {}};
        if (sigaction(signal, &action, &saved.previous) == 0)
            savedHandlers.push_back(saved);
    }
}

SignalPipe::~SignalPipe()
{
    // Handlers go back before the pipe closes, or a late signal would write to a closed or reused
    // descriptor.
    for (const SavedHandler& saved : savedHandlers)
        sigaction(saved.signal, &saved.previous, nullptr);
    savedHandlers.clear();
    notifier_.reset();
    close(writeEnd);
    writeEnd = -1;
    close(readEnd_);
}

void SignalPipe::Readable()
{
    unsigned char numbers[16];
    // Takes at most 16 signals a call; bytes left over make the notifier fire again. A failed read
    // gives -1, which skips the loop.
    const ssize_t count = read(readEnd_, numbers, sizeof numbers);
    for (ssize_t i = 0; i < count; ++i)
        onSignal_(numbers[i]);
}

} // namespace qtbackend
