#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sysutils/Clock.h"
#include "platform/vcl/WidgetSet.h"

namespace headless {

// Virtual time and the message loop of the headless backend, to the millisecond.
// Nothing runs by itself: AdvanceBy(d) runs every timer and scheduled action that falls due
// within d, in order of their instants, each at its own virtual instant. A handler that waits
// (a modal form, a box held open) runs a nested loop over the same queue, so timers keep firing
// inside it, also the timer whose handler is waiting; such a wait may carry virtual time past the
// end of the AdvanceBy that started it. A wait that nothing ever ends fails the test.
class VirtualLoop : public sysutils::Clock, public vcl::EventLoop {
public:
    // A nested wait longer than this, in virtual time, is taken as one no test action will end.
    static constexpr std::chrono::milliseconds StuckWait = std::chrono::days(8);

    VirtualLoop();

    // The clocks. Timers run on the monotonic clock; the elapsed-time clock runs with it and also
    // counts the time the machine slept.
    sysutils::TDateTime LocalNow() override;
    sysutils::MonotonicInstant MonotonicNow() override
    {
        return sysutils::MonotonicInstant(std::chrono::milliseconds(nowMs_));
    }
    sysutils::ElapsedInstant ElapsedNow() override
    {
        return sysutils::ElapsedInstant(std::chrono::milliseconds(nowMs_ + sleptMs_));
    }
    void SetWallClock(sysutils::TDateTime now);
    // Moves the wall clock alone, without running anything: a clock set by hand or by the
    // network. The application hears of it (ClockChanged) when the loop runs next.
    void JumpClock(std::chrono::milliseconds by);
    // The machine sleeps for `duration`: the wall clock and the elapsed-time clock move on, the
    // monotonic clock stands, and no timer runs meanwhile; the application hears of the change
    // when the loop runs next.
    void Suspend(std::chrono::milliseconds duration);

    void StartTimer(vcl::TTimer& timer, std::chrono::milliseconds first) override;
    void StopTimer(vcl::TTimer& timer) override;
    void RescheduleTimer(vcl::TTimer& timer, std::optional<std::chrono::milliseconds> next) override;
    void RunUntil(const std::function<bool()>& done) override;

    // The log of wake-ups: each tick of a timer, with its virtual instant. Off until a test turns
    // it on (a soak test ticks for months).
    struct Wake {
        std::int64_t atMs = 0;
        const vcl::TTimer* timer = nullptr;
    };
    void RecordWakes(bool on);
    const std::vector<Wake>& Wakes() const { return wakes_; }
    // The virtual instants at which `timer` ticked since the log was turned on.
    std::vector<std::int64_t> WakesOf(const vcl::TTimer& timer) const;

    void AdvanceBy(std::chrono::milliseconds by);
    // Runs `action` as a user event `delay` after now; with no delay, at the next AdvanceBy or
    // inside the wait now running. Events due at the same instant run in the order they were
    // queued, where a timer's ticks all count as queued when it was last started: an action runs
    // after the ticks at its instant of timers started before this call, and before those of
    // timers started after it.
    void At(std::chrono::milliseconds delay, std::function<void()> action);
    // How deep in nested waits the program is now (0 at the top).
    int WaitDepth() const { return waitDepth_; }
    // How many timer ticks and actions are waiting in the queue.
    std::size_t Pending() const { return queue_.size(); }

private:
    struct Event {
        vcl::TTimer* timer = nullptr;
        std::uint64_t generation = 0;
        std::function<void()> action;
    };
    using Queue = std::multimap<std::pair<std::int64_t, std::uint64_t>, Event>;
    // A running timer: the generation its queued tick must carry to count (a restart or a
    // reschedule makes a new one), its place among events due at one instant (the sequence
    // number of its start), and its tick in the queue, which a restart, a reschedule or a stop
    // takes out, so that a timer rescheduled at every tick leaves nothing behind.
    struct TimerRun {
        std::uint64_t generation = 0;
        std::uint64_t order = 0;
        std::optional<Queue::iterator> queued;
    };
    void QueueTick(vcl::TTimer& timer, TimerRun& run, std::int64_t atMs);
    void DropQueuedTick(TimerRun& run);

    void TellClockChanged();
    // Pops and runs the earliest event due no later than `limitMs`; false when there is none.
    bool RunNext(std::int64_t limitMs);

    std::int64_t nowMs_ = 0;
    std::int64_t sleptMs_ = 0;
    sysutils::TDateTime wallAtZero_ = 0;
    std::uint64_t sequence_ = 0;
    Queue queue_;
    std::unordered_map<vcl::TTimer*, TimerRun> timers_;
    bool recordWakes_ = false;
    std::vector<Wake> wakes_;
    int waitDepth_ = 0;
    bool advancing_ = false;
};

// Where the headless backend reports a broken test: an unexpected box, a wait nothing ends.
// Tests install one that fails the running test; the default prints and aborts.
void SetFailureHandler(std::function<void(const std::string&)> handler);
void ReportFailure(const std::string& message);

} // namespace headless
