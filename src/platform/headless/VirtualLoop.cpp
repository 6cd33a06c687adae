/*
 * Runs timer ticks and posted actions from one queue, ordered by due millisecond and then by
 * sequence number. AdvanceBy and RunUntil both draw on RunNext, which moves virtual time to an
 * event's instant before running it. A handler may itself enter RunUntil, so the queue, the timers
 * and the time can all change while a callback is on the stack. Generations taken from sequence_
 * tell a current tick from a stale one.
 */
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

// An installed handler may return, so callers must still leave their own loop or function
// afterwards.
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
    // Stores what the wall clock would have read at virtual zero: setting 10:00:00 when nowMs_ is
    // 60000 stores 09:59:00, and LocalNow adds the minute back.
    wallAtZero_ = now - static_cast<double>(nowMs_) * sysutils::OneMillisecond;
}

void VirtualLoop::JumpClock(std::chrono::milliseconds by)
{
    // Wall time counts in days, so a jump of 12 hours adds 0.5.
    wallAtZero_ += std::chrono::duration<double, std::chrono::days::period>(by).count();
    TellClockChanged();
}

void VirtualLoop::TellClockChanged()
{
    // As the system tells it: a message that the loop delivers when it runs next.
    At(std::chrono::milliseconds(0), [] {
        if (vcl::Application)
            vcl::Application->ClockChanged();
    });
}

void VirtualLoop::Suspend(std::chrono::milliseconds duration)
{
    JumpClock(duration);
    sleptMs_ += duration.count();
}

void VirtualLoop::QueueTick(vcl::TTimer& timer, TimerRun& run, std::int64_t atMs)
{
    DropQueuedTick(run);
    // The key reuses the order from the timer's start, not a fresh number, which keeps its place
    // among events of the same millisecond.
    run.queued = queue_.emplace(std::make_pair(atMs, run.order), Event{&timer, run.generation, {}});
}

void VirtualLoop::DropQueuedTick(TimerRun& run)
{
    if (run.queued)
        queue_.erase(*run.queued);
    run.queued.reset();
}

void VirtualLoop::StartTimer(vcl::TTimer& timer, std::chrono::milliseconds first)
{
    const std::uint64_t sequence = ++sequence_;
    TimerRun& run = timers_[&timer];
    // The old tick must go before run is overwritten, as the assignment discards the only iterator
    // to it.
    DropQueuedTick(run);
    run = TimerRun{sequence, sequence, std::nullopt};
    QueueTick(timer, run, nowMs_ + first.count());
}

void VirtualLoop::StopTimer(vcl::TTimer& timer)
{
    const auto running = timers_.find(&timer);
    if (running == timers_.end())
        return;
    DropQueuedTick(running->second);
    timers_.erase(running);
}

void VirtualLoop::RescheduleTimer(vcl::TTimer& timer, std::optional<std::chrono::milliseconds> next)
{
    const auto running = timers_.find(&timer);
    if (running == timers_.end()) {
        if (next)
            StartTimer(timer, *next);
        return;
    }
    // Only the generation changes; order stays. With no next delay the entry remains in timers_
    // without a tick, so a later reschedule keeps the timer's place.
    running->second.generation = ++sequence_;
    if (next)
        QueueTick(timer, running->second, nowMs_ + next->count());
    else
        DropQueuedTick(running->second);
}

void VirtualLoop::RecordWakes(bool on)
{
    recordWakes_ = on;
    // Switching the log off discards it too, so read the wakes first.
    wakes_.clear();
}

std::vector<std::int64_t> VirtualLoop::WakesOf(const vcl::TTimer& timer) const
{
    std::vector<std::int64_t> instants;
    for (const Wake& wake : wakes_)
        if (wake.timer == &timer)
            instants.push_back(wake.atMs);
    return instants;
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
        // The stored iterator is cleared before the erase invalidates it; otherwise a later
        // DropQueuedTick would erase through a dangling iterator.
        if (event.timer)
            if (const auto run = timers_.find(event.timer); run != timers_.end() && run->second.queued == first)
                run->second.queued.reset();
        queue_.erase(first);
        // An overdue event, such as one left behind when termination ended AdvanceBy early, must
        // not turn time back.
        if (due > nowMs_)
            nowMs_ = due;
        if (event.timer) {
            const auto live = timers_.find(event.timer);
            if (live == timers_.end() || live->second.generation != event.generation)
                continue; // stopped, restarted or rescheduled since
            // The next tick is queued before this one runs, so that it can arrive inside a wait
            // that this very handler opens. A plain timer keeps its period from the instant it
            // was due; a scheduled one counts from now.
            if (const vcl::TTimer::Delay next = event.timer->NextDelay()) {
                const std::int64_t from = event.timer->Scheduled() ? nowMs_ : due;
                QueueTick(*event.timer, live->second, from + next->count());
            }
            if (recordWakes_)
                wakes_.push_back(Wake{nowMs_, event.timer});
            // The handler may stop its own timer, so neither live nor the timer is touched after
            // this call.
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
        // The extra millisecond admits an event at 691200001 ms after the start, just past the 8
        // days, so that the check above can then see the bound exceeded.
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
    // A nested wait may already have passed the target: if AdvanceBy(100) from 0 opens a wait that
    // ends at 250, time stays at 250.
    if (nowMs_ < target)
        nowMs_ = target;
    advancing_ = false;
}

} // namespace headless
