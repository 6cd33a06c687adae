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

void TTimer::Restart()
{
    // Until the owner has been built the timer has no place on the loop; Loaded starts it.
    if (!loaded_)
        return;
    EventLoop& loop = CurrentEventLoop();
    loop.StopTimer(*this);
    if (enabled_ && interval_ > 0 && onTimer_)
        loop.StartTimer(*this);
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
