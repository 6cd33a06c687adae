#include "platform/qt/ClockChangeWatch.h"

#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/vcl/Application.h"

namespace qtbackend {

ClockChangeWatch::ClockChangeWatch()
{
    fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0)
        return;
    if (!Arm()) {
        close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Readable(); });
}

ClockChangeWatch::~ClockChangeWatch()
{
    notifier_.reset();
    if (fd_ >= 0)
        close(fd_);
}

bool ClockChangeWatch::Arm()
{
    // An absolute expiry far ahead, which the kernel cancels whenever the wall clock is set.
    itimerspec far{};
    far.it_value.tv_sec = static_cast<time_t>(INT32_MAX);
    return timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr) == 0;
}

void ClockChangeWatch::Readable()
{
    std::uint64_t expirations = 0;
    const ssize_t got = read(fd_, &expirations, sizeof expirations);
    if (got < 0 && errno == EAGAIN)
        return;
    // ECANCELED: the clock was set. The timer has to be armed again either way.
    Arm();
    if (got < 0 && errno != ECANCELED)
        return;
    if (vcl::Application)
        vcl::Application->ClockChanged();
}

} // namespace qtbackend
