#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/os/WakeTimer.h"
#include "platform/win32/Win32PowerRequest.h"

namespace os {

// The waitable-timer calls, behind pointers so that tests can stand in for them; handles are
// void*, types spelled without <windows.h>.
struct Win32WakeCalls {
    // CreateWaitableTimerExW: a nameless manual-reset timer; nullptr on failure.
    void* (*createTimer)();
    // SetWaitableTimer with an absolute due time (a FILETIME in UTC, so that time asleep counts),
    // no period, no completion routine, fResume TRUE: nonzero on success.
    int (*setTimer)(void* timer, long long dueUtc);
    int (*cancelTimer)(void* timer);
    unsigned long (*lastError)();
    int (*closeHandle)(void* handle);
    // RegisterWaitForSingleObject once on the timer: `fired(context)` runs on a pool thread when
    // it is signalled. UnregisterWaitEx waits for a running `fired` to end.
    void* (*watch)(void* timer, void (*fired)(void* context), void* context);
    void (*unwatch)(void* wait);
    // The UTC FILETIME at which the system's local clock first reads the wall-clock time given
    // (FirstUtcReaching); 0 when it cannot be converted.
    long long (*localToUtc)(int year, int month, int day, int hour, int minute, int second, int millisecond);
    Win32PowerRequestCalls power;
};

Win32WakeCalls SystemWakeCalls();

// Wakes a sleeping computer with a waitable timer set with fResume. When it goes off, the program
// holds a system-required power request until the timer is cleared (the alarm fired or was
// cancelled): otherwise Windows sleeps again about two minutes after a wake that no user input
// followed. Where the system cannot wake from it (SetWaitableTimer reports ERROR_NOT_SUPPORTED),
// nothing is set and Status says so. The calls answer at once: Status is known when Set returns,
// and the listener hears of the change within it.
class Win32WakeTimer : public WakeTimer {
public:
    explicit Win32WakeTimer(Win32WakeCalls calls = SystemWakeCalls());
    ~Win32WakeTimer() override;
    Win32WakeTimer(const Win32WakeTimer&) = delete;
    Win32WakeTimer& operator=(const Win32WakeTimer&) = delete;

    void Set(sysutils::TDateTime at, const std::string& description) override;
    void Clear() override;
    WakeStatus Status() const override { return status_; }
    void OnStatusChange(std::function<void()> listener) override { listener_ = std::move(listener); }

    // Whether the power request after a wake is held now (for tests).
    bool HoldingAfterWake();

private:
    static void Fired(void* context);
    void Release();
    void Report(WakeStatus status);

    Win32WakeCalls calls_;
    void* timer_ = nullptr;
    void* wait_ = nullptr;
    std::string description_;
    std::mutex mutex_; // guards afterWake_ and description_ against the pool thread
    std::unique_ptr<Win32PowerRequest> afterWake_;
    WakeStatus status_ = WakeStatus::NotWanted;
    std::function<void()> listener_;
};

} // namespace os
