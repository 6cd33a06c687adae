#include "platform/headless/VirtualLoop.h"

#include <cstdio>
#include <cstdlib>

#include "platform/vcl/Application.h"
#include "platform/vcl/Timer.h"

namespace headless {

namespace {
std::function<void(const std::string&)> failureHandler;
} // namespace

void SetFailureHandler(std::function<void(const std::string&)> handler)
{
    failureHandler = std::move(handler);
}

void ReportFailure(const std::string& message)
{
    if (failureHandler) {
        failureHandler(message);
        return;
    }
    std::fprintf(stderr, "headless backend: %s\n", message.c_str());
    std::abort();
}

VirtualLoop::VirtualLoop()
{
    // A fixed, ordinary weekday unless a test sets its own: Tuesday 22.12.2026 10:00:00.
    SetWallClock(46378.0 + 10 * sysutils::OneHour);
}

sysutils::TDateTime VirtualLoop::LocalNow()
{
    return wallAtZero_ + static_cast<double>(nowMs_) * sysutils::OneMillisecond;
}

void VirtualLoop::SetWallClock(sysutils::TDateTime now)
{
    wallAtZero_ = now - static_cast<double>(nowMs_) * sysutils::OneMillisecond;
}

void VirtualLoop::JumpClock(std::chrono::milliseconds by)
{
    wallAtZero_ += std::chrono::duration<double, std::chrono::days::period>(by).count();
}

void VirtualLoop::Suspend(std::chrono::milliseconds duration)
{
    JumpClock(duration);
    sleptMs_ += duration.count();
}

void VirtualLoop::StartTimer(vcl::TTimer& timer)
{
    const std::uint64_t generation = ++sequence_;
    timerGenerations_[&timer] = generation;
    queue_.emplace(std::make_pair(nowMs_ + timer.Interval(), generation), Event{&timer, generation, {}});
}

void VirtualLoop::StopTimer(vcl::TTimer& timer)
{
    // Its queued tick stays in the queue and is dropped when it comes up.
    timerGenerations_.erase(&timer);
}

void VirtualLoop::At(std::chrono::milliseconds delay, std::function<void()> action)
{
    queue_.emplace(std::make_pair(nowMs_ + delay.count(), ++sequence_), Event{nullptr, 0, std::move(action)});
}

bool VirtualLoop::RunNext(std::int64_t limitMs)
{
    while (!queue_.empty()) {
        auto first = queue_.begin();
        if (first->first.first > limitMs)
            return false;
        const std::int64_t due = first->first.first;
        Event event = std::move(first->second);
        queue_.erase(first);
        if (due > nowMs_)
            nowMs_ = due;
        if (event.timer) {
            const auto live = timerGenerations_.find(event.timer);
            if (live == timerGenerations_.end() || live->second != event.generation)
                continue; // stopped or restarted since
            // The next tick is queued before this one runs, so that it can arrive inside a wait
            // that this very handler opens.
            queue_.emplace(std::make_pair(due + event.timer->Interval(), event.generation),
                           Event{event.timer, event.generation, {}});
            event.timer->Fire();
        } else {
            event.action();
        }
        return true;
    }
    return false;
}

void VirtualLoop::RunUntil(const std::function<bool()>& done)
{
    ++waitDepth_;
    const std::int64_t startedMs = nowMs_;
    const std::int64_t stuckMs = StuckWait.count();
    while (!done()) {
        if (nowMs_ - startedMs > stuckMs) {
            ReportFailure("a modal wait was never ended: no test action closed it within 8 virtual days");
            break;
        }
        if (!RunNext(startedMs + stuckMs + 1)) {
            ReportFailure("a modal wait was never ended: nothing is left that could end it");
            break;
        }
    }
    --waitDepth_;
}

void VirtualLoop::AdvanceBy(std::chrono::milliseconds by)
{
    if (advancing_) {
        ReportFailure("AdvanceBy called from inside the program; schedule an action with At instead");
        return;
    }
    advancing_ = true;
    const std::int64_t target = nowMs_ + by.count();
    // Once the application has been told to end, its message loop runs nothing more, as the real
    // one returns as soon as the running event is over.
    while (!(vcl::Application && vcl::Application->Terminated()) && RunNext(target)) {
    }
    if (nowMs_ < target)
        nowMs_ = target;
    advancing_ = false;
}

} // namespace headless
