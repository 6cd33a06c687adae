#include "platform/qt/QtTimers.h"

#include <QMetaObject>

#include "platform/vcl/Timer.h"

namespace qtbackend {

QtTimers::QtTimers() = default;
QtTimers::~QtTimers() = default;

void QtTimers::Start(vcl::TTimer& timer)
{
    Running& entry = running_[&timer];
    entry.generation = ++sequence_;
    entry.timer = std::make_unique<QTimer>();
    entry.timer->setInterval(timer.Interval());
    vcl::TTimer* model = &timer;
    const std::uint64_t generation = entry.generation;
    QObject::connect(entry.timer.get(), &QTimer::timeout, &context_, [this, model, generation] {
        QMetaObject::invokeMethod(&context_, [this, model, generation] { Deliver(model, generation); }, Qt::QueuedConnection);
    });
    entry.timer->start();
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
