#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "platform/vcl/Component.h"
#include "platform/vcl/Control.h"

namespace vcl {

// A repeating timer on the message loop. Setting Enabled, Interval or OnTimer restarts the
// countdown; the first tick comes one interval after enabling. Ticks keep coming inside modal
// waits, also into a handler of this timer that is still waiting.
//
// A timer with a schedule ticks when its owner has work for it instead of every Interval: the
// schedule says how long after now the next tick is wanted, or nothing while no tick is wanted
// until the owner's state changes (then the owner calls Reschedule or TickSoon). The schedule is
// asked when the timer starts, as each tick is about to be delivered (so that the next tick is
// already on its way when the handler waits in a nested loop), and at each Reschedule.
class TTimer : public TComponent {
public:
    using Delay = std::optional<std::chrono::milliseconds>;
    using TTimerSchedule = std::function<Delay()>;

    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);
    void SetOnTimer(TNotifyEvent handler);
    const TNotifyEvent& OnTimer() const { return onTimer_; }

    void SetSchedule(TTimerSchedule schedule);
    bool Scheduled() const { return static_cast<bool>(schedule_); }
    // What the schedule reads has changed: the next tick comes when it now says. A tick already
    // on its way is called back.
    void Reschedule();
    // The next tick comes as soon as the loop runs again; the schedule goes on after it.
    void TickSoon();
    // How long after now the next tick is due: Interval, or the schedule's answer.
    Delay NextDelay() const;

    // Called by the event loop when the timer is due; a failure goes to the default report.
    void Fire();

    void Loaded() override;

private:
    void Restart();
    bool Running() const { return loaded_ && enabled_ && interval_ > 0 && onTimer_; }

    bool enabled_ = true;
    int interval_ = 1000;
    TNotifyEvent onTimer_;
    TTimerSchedule schedule_;
    bool loaded_ = false;
};

} // namespace vcl
