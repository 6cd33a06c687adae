#include "platform/qt/QtTimers.h"

#include <QMetaObject>

#include "platform/vcl/Timer.h"

namespace qtbackend {

QtTimers::QtTimers() = default;
QtTimers::~QtTimers() = default;

void QtTimers::Start(vcl::TTimer& timer, std::chrono::milliseconds first)
{
    Running& entry = running_[&timer];
    entry.timer = std::make_unique<QTimer>();
    entry.timer->setSingleShot(true);
    entry.timer->setTimerType(Qt::PreciseTimer);
    Arm(timer, entry, first);
}

void QtTimers::Reschedule(vcl::TTimer& timer, std::optional<std::chrono::milliseconds> next)
{
    const auto found = running_.find(&timer);
    if (found == running_.end()) {
        if (next)
            Start(timer, *next);
        return;
    }
    Arm(timer, found->second, next);
}

void QtTimers::Arm(vcl::TTimer& timer, Running& entry, std::optional<std::chrono::milliseconds> delay)
{
    // A new generation calls back whatever the earlier one had posted; the connection goes with it.
    entry.generation = ++sequence_;
    entry.timer->stop();
    QObject::disconnect(entry.timer.get(), &QTimer::timeout, nullptr, nullptr);
    vcl::TTimer* model = &timer;
    const std::uint64_t generation = entry.generation;
    QTimer* qtimer = entry.timer.get();
    QObject::connect(qtimer, &QTimer::timeout, &context_, [this, model, generation, qtimer] {
        // The next tick is set before this one is handled, so that it can arrive inside a wait
        // the handler opens.
        if (const vcl::TTimer::Delay next = model->NextDelay())
            qtimer->start(*next);
        QMetaObject::invokeMethod(&context_, [this, model, generation] { Deliver(model, generation); }, Qt::QueuedConnection);
    });
    if (delay)
        qtimer->start(*delay);
}

void QtTimers::Stop(vcl::TTimer& timer)
{
    // Stop may come from inside a tick of this very timer; the QTimer's own slot is never on
    // the stack then (it only posts), so it can go at once.
    running_.erase(&timer);
}

void QtTimers::Deliver(vcl::TTimer* timer, std::uint64_t generation)
{
    const auto live = running_.find(timer);
    if (live == running_.end() || live->second.generation != generation)
        return;
    timer->Fire();
}

} // namespace qtbackend
