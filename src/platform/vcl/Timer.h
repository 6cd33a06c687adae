#pragma once

#include "platform/vcl/Component.h"
#include "platform/vcl/Control.h"

namespace vcl {

// A repeating timer on the message loop. Setting Enabled, Interval or OnTimer restarts the
// countdown; the first tick comes one interval after enabling. Ticks keep coming inside modal
// waits, also into a handler of this timer that is still waiting.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);
    void SetOnTimer(TNotifyEvent handler);
    const TNotifyEvent& OnTimer() const { return onTimer_; }

    // Called by the event loop when the timer is due; a failure goes to the default report.
    void Fire();

    void Loaded() override;

private:
    void Restart();

    bool enabled_ = true;
    int interval_ = 1000;
    TNotifyEvent onTimer_;
    bool loaded_ = false;
};

} // namespace vcl
