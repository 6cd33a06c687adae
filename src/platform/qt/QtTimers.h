#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

namespace vcl {
class TTimer;
}

namespace qtbackend {

// One single-shot QTimer for each running TTimer, set again as each tick comes for the delay the
// model asks for next (a plain timer's interval, or its schedule's answer), so that a timer with
// nothing to do costs no wake-up at all. Precise, not coarse: a tick aimed at the clock's next
// second must not come before it.
// Qt does not deliver a QTimer again while its slot is still running, and a tick's handler may
// wait in a modal box for minutes: the warning dialog opens from the main tick. So the slot only
// sets the next tick and posts this one, and returns at once; the posted call runs the handler
// from the event queue, where the next tick can arrive inside any nested loop the handler opens.
// A tick posted before its timer was stopped, restarted or rescheduled is dropped when it comes up.
class QtTimers {
public:
    QtTimers();
    ~QtTimers();

    void Start(vcl::TTimer& timer, std::chrono::milliseconds first);
    void Stop(vcl::TTimer& timer);
    void Reschedule(vcl::TTimer& timer, std::optional<std::chrono::milliseconds> next);

private:
    struct Running {
        std::unique_ptr<QTimer> timer;
        std::uint64_t generation = 0;
    };
    void Arm(vcl::TTimer& timer, Running& entry, std::optional<std::chrono::milliseconds> delay);
    void Deliver(vcl::TTimer* timer, std::uint64_t generation);

    QObject context_;
    std::unordered_map<vcl::TTimer*, Running> running_;
    std::uint64_t sequence_ = 0;
};

} // namespace qtbackend
