#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace qtbackend {

// Tells the application when the clocks move other than by time passing: the wall clock set (by
// hand, by the network time service) and the wake from a suspend, both of which the kernel
// reports by cancelling a wall-clock timer armed with TFD_TIMER_CANCEL_ON_SET. Costs no wake-up
// otherwise: the timer is set far in the future and only its cancellation is awaited.
// Does not: see a change of the time zone or a daylight-saving change, which move the local time
// but not the system's clock.
class ClockChangeWatch : public QObject {
public:
    ClockChangeWatch();
    ~ClockChangeWatch() override;

private:
    bool Arm();
    void Readable();

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace qtbackend
