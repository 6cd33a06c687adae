#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/os/WakeTimer.h"

class QDBusMessage;
class QObject;
class QString;

namespace os {

// Wakes a sleeping computer through the user's service manager (systemd's D-Bus API on the
// session bus): a transient timer "tavenor-wake.timer" with an absolute OnCalendar= in UTC,
// WakeSystem=yes and AccuracySec=1s, which starts a service "tavenor-wake.service" that does
// nothing (/bin/true): the wake itself is all it is for. Setting it again replaces both units
// (the old ones are stopped first), so there is never a second one.
// Where the service manager cannot wake the system (it is not there, or it lacks
// CAP_WAKE_ALARM, as systemd's user managers before 254 do), nothing is set and Status says why.
// Does not wait: every call is asynchronous and followed in the message loop. A wish that comes
// while calls are out is taken up once they are answered, starting again with the stops, which
// also let go of a timer whose wish was dropped meanwhile. A manager that never answers costs one
// pending call. The manager is never started by a call of ours. At the program's end a timer that
// may be set is stopped with calls sent, not waited for, and the bus is given at most half a
// second to take them.
class SystemdWakeTimer : public WakeTimer {
public:
    SystemdWakeTimer();
    ~SystemdWakeTimer() override;
    SystemdWakeTimer(const SystemdWakeTimer&) = delete;
    SystemdWakeTimer& operator=(const SystemdWakeTimer&) = delete;

    void Set(sysutils::TDateTime at, const std::string& description) override;
    void Clear() override;
    WakeStatus Status() const override;
    void OnStatusChange(std::function<void()> listener) override;

    // Whether every call sent has been answered.
    bool Settled() const;

    // The calendar text for a local instant: "2026-12-25 21:00:00 UTC" (whole seconds, the
    // fraction dropped so that the wake is never late). Empty when the time cannot be converted.
    static std::string UtcCalendar(sysutils::TDateTime at);

private:
    struct Wish {
        bool wake = false;
        std::string calendar;
        std::string description;
    };

    void Want(Wish wish);
    void Step();
    void Stopped(int run);
    void Start(int run, int attempt);
    void Finish(int run, WakeStatus status);
    void Report(WakeStatus status);
    bool Connected();
    QString Name() const;
    void Send(const QDBusMessage& call, std::function<void(const QDBusMessage&)> answered);
    void SendStops(bool withAnswers, int run);

    std::string connection_;
    std::unique_ptr<QObject> calls_;
    Wish wanted_;
    int wish_ = 0;    // counts the wishes; a run works for one of them
    int running_ = 0; // the wish the run that is out works for; 0: none out
    bool mayHoldUnit_ = false;
    WakeStatus status_ = WakeStatus::NotWanted;
    std::function<void()> listener_;
};

inline constexpr const char* WakeTimerUnit = "tavenor-wake.timer";
inline constexpr const char* WakeServiceUnit = "tavenor-wake.service";

} // namespace os
