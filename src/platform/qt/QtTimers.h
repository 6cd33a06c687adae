#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace vcl {
class TTimer;
}

namespace qtbackend {

// One QTimer for each running TTimer.
// Qt does not deliver a QTimer again while its slot is still running, and a tick's handler may
// wait in a modal box for minutes: the warning dialog opens from the main tick. So the slot only
// posts the tick and returns at once; the posted call runs the handler from the event queue,
// where the next tick can arrive inside any nested loop the handler opens.
// A tick posted before its timer was stopped or restarted is dropped when it comes up.
class QtTimers {
public:
    QtTimers();
    ~QtTimers();

    void Start(vcl::TTimer& timer);
    void Stop(vcl::TTimer& timer);

private:
    struct Running {
        std::unique_ptr<QTimer> timer;
        std::uint64_t generation = 0;
    };
    void Deliver(vcl::TTimer* timer, std::uint64_t generation);

    QObject context_;
    std::unordered_map<vcl::TTimer*, Running> running_;
    std::uint64_t sequence_ = 0;
};

} // namespace qtbackend
