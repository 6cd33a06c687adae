#include "platform/win32/Win32WakeTimer.h"

#include <windows.h>

#include <cmath>

#include "platform/sysutils/DateTime.h"
#include "platform/win32/WakeInstant.h"

namespace os {

namespace {

void* CreateTimer()
{
    return ::CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_MANUAL_RESET, TIMER_ALL_ACCESS);
}

int SetTimer(void* timer, long long dueUtc)
{
    LARGE_INTEGER due;
    due.QuadPart = dueUtc; // positive: an absolute time
    // A success leaves the last error alone unless the machine cannot resume from the timer.
    ::SetLastError(ERROR_SUCCESS);
    return ::SetWaitableTimer(timer, &due, 0, nullptr, nullptr, TRUE);
}

int CancelTimer(void* timer)
{
    return ::CancelWaitableTimer(timer);
}

unsigned long LastError()
{
    return ::GetLastError();
}

int CloseTheHandle(void* handle)
{
    return ::CloseHandle(handle);
}

struct Callback {
    void (*fired)(void*);
    void* context;
};

void CALLBACK WaitDone(void* parameter, BOOLEAN)
{
    const Callback* callback = static_cast<Callback*>(parameter);
    callback->fired(callback->context);
}

// The callback's pair lives beside the wait handle; both go at unwatch.
struct Watch {
    HANDLE wait = nullptr;
    Callback callback{};
};

void* WatchTimer(void* timer, void (*fired)(void*), void* context)
{
    auto* watch = new Watch;
    watch->callback = {fired, context};
    if (!::RegisterWaitForSingleObject(&watch->wait, timer, &WaitDone, &watch->callback, INFINITE,
                                       WT_EXECUTEONLYONCE)) {
        delete watch;
        return nullptr;
    }
    return watch;
}

void Unwatch(void* handle)
{
    auto* watch = static_cast<Watch*>(handle);
    ::UnregisterWaitEx(watch->wait, INVALID_HANDLE_VALUE);
    delete watch;
}

// The system's local time of a UTC instant, by the rules of that instant's year (where the
// system has them per year, Windows 7 on), as GetLocalTime would read it then; 0 when it cannot
// be converted.
FileTimeTicks LocalOf(FileTimeTicks utc)
{
    using ZoneForYear = BOOL(WINAPI*)(USHORT, PDYNAMIC_TIME_ZONE_INFORMATION, LPTIME_ZONE_INFORMATION);
    static const auto zoneForYear = reinterpret_cast<ZoneForYear>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetTimeZoneInformationForYear")));
    FILETIME utcFile{static_cast<DWORD>(utc & 0xFFFFFFFF), static_cast<DWORD>(static_cast<unsigned long long>(utc) >> 32)};
    SYSTEMTIME utcTime{};
    if (!::FileTimeToSystemTime(&utcFile, &utcTime))
        return 0;
    TIME_ZONE_INFORMATION zone{};
    const bool forTheYear = zoneForYear && zoneForYear(utcTime.wYear, nullptr, &zone);
    SYSTEMTIME localTime{};
    FILETIME localFile{};
    if (!::SystemTimeToTzSpecificLocalTime(forTheYear ? &zone : nullptr, &utcTime, &localTime) ||
        !::SystemTimeToFileTime(&localTime, &localFile))
        return 0;
    return static_cast<long long>((static_cast<unsigned long long>(localFile.dwHighDateTime) << 32) | localFile.dwLowDateTime);
}

long long LocalToUtc(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(year);
    local.wMonth = static_cast<WORD>(month);
    local.wDay = static_cast<WORD>(day);
    local.wHour = static_cast<WORD>(hour);
    local.wMinute = static_cast<WORD>(minute);
    local.wSecond = static_cast<WORD>(second);
    local.wMilliseconds = static_cast<WORD>(millisecond);
    FILETIME file{};
    if (!::SystemTimeToFileTime(&local, &file))
        return 0;
    // When the program's own clock reaches the alarm's time, not a conversion of it by this
    // year's rules, which picks one side of the autumn's repeated hour.
    return FirstUtcReaching(
        static_cast<long long>((static_cast<unsigned long long>(file.dwHighDateTime) << 32) | file.dwLowDateTime),
        &LocalOf);
}

} // namespace

Win32WakeCalls SystemWakeCalls()
{
    return {&CreateTimer, &SetTimer,   &CancelTimer, &LastError, &CloseTheHandle,
            &WatchTimer,  &Unwatch,    &LocalToUtc,  SystemPowerRequestCalls()};
}

Win32WakeTimer::Win32WakeTimer(Win32WakeCalls calls) : calls_(calls) {}

Win32WakeTimer::~Win32WakeTimer()
{
    Release();
}

void Win32WakeTimer::Set(sysutils::TDateTime at, const std::string& description)
{
    Release();
    const sysutils::CalendarDate date = sysutils::DecodeDate(at);
    const sysutils::TimeOfDay time = sysutils::DecodeTime(at);
    const long long due =
        calls_.localToUtc(date.year, date.month, date.day, time.hour, time.minute, time.second, time.millisecond);
    if (due <= 0) {
        Report(WakeStatus::Refused);
        return;
    }
    timer_ = calls_.createTimer();
    if (!timer_) {
        Report(WakeStatus::Refused);
        return;
    }
    const bool set = calls_.setTimer(timer_, due) != 0;
    // Set, but the machine cannot be woken by it: the alarm works as it did without it.
    const bool unsupported = set && calls_.lastError() == ERROR_NOT_SUPPORTED;
    if (!set || unsupported) {
        Release();
        Report(unsupported ? WakeStatus::Unsupported : WakeStatus::Refused);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        description_ = description;
    }
    wait_ = calls_.watch(timer_, &Fired, this);
    Report(WakeStatus::Set);
}

void Win32WakeTimer::Fired(void* context)
{
    auto* self = static_cast<Win32WakeTimer*>(context);
    const std::lock_guard<std::mutex> lock(self->mutex_);
    if (!self->afterWake_)
        self->afterWake_ = std::make_unique<Win32PowerRequest>(self->calls_.power, self->description_);
}

void Win32WakeTimer::Clear()
{
    Release();
    Report(WakeStatus::NotWanted);
}

void Win32WakeTimer::Release()
{
    // The watch goes first: after it no callback runs, so the request it took is the last one.
    if (wait_) {
        calls_.unwatch(wait_);
        wait_ = nullptr;
    }
    if (timer_) {
        calls_.cancelTimer(timer_);
        calls_.closeHandle(timer_);
        timer_ = nullptr;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    afterWake_.reset();
    description_.clear();
}

void Win32WakeTimer::Report(WakeStatus status)
{
    if (status == status_)
        return;
    status_ = status;
    if (listener_) {
        const std::function<void()> listener = listener_;
        listener();
    }
}

bool Win32WakeTimer::HoldingAfterWake()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return afterWake_ != nullptr;
}

} // namespace os
