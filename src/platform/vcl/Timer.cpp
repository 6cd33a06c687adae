#include "platform/vcl/Timer.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/WidgetSet.h"

namespace vcl {

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer()
{
    if (loaded_)
        CurrentEventLoop().StopTimer(*this);
}

void TTimer::Loaded()
{
    loaded_ = true;
    Restart();
    TComponent::Loaded();
}

void TTimer::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    Restart();
}

void TTimer::SetInterval(int milliseconds)
{
    interval_ = milliseconds;
    Restart();
}

void TTimer::SetOnTimer(TNotifyEvent handler)
{
    onTimer_ = std::move(handler);
    Restart();
}

void TTimer::SetSchedule(TTimerSchedule schedule)
{
    schedule_ = std::move(schedule);
    Restart();
}

TTimer::Delay TTimer::NextDelay() const
{
    if (schedule_)
        return schedule_();
    return std::chrono::milliseconds(interval_);
}

void TTimer::Restart()
{
    // Until the owner has been built the timer has no place on the loop; Loaded starts it.
    if (!loaded_)
        return;
    EventLoop& loop = CurrentEventLoop();
    loop.StopTimer(*this);
    if (!Running())
        return;
    if (const Delay first = NextDelay())
        loop.StartTimer(*this, *first);
}

void TTimer::Reschedule()
{
    if (Running())
        CurrentEventLoop().RescheduleTimer(*this, NextDelay());
}

void TTimer::TickSoon()
{
    if (Running())
        CurrentEventLoop().RescheduleTimer(*this, std::chrono::milliseconds(0));
}

void TTimer::Fire()
{
    if (!enabled_ || !onTimer_)
        return;
    // A copy, so that a handler replacing OnTimer does not destroy the running one.
    const TNotifyEvent handler = onTimer_;
    Dispatch([&] { handler(this); });
}

} // namespace vcl
