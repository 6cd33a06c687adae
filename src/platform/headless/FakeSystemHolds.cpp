#include "platform/headless/FakeSystemHolds.h"

#include "platform/sysutils/Conversions.h"

namespace headless {

void FakeSleepInhibitor::Hold(const std::string& reason)
{
    calls.push_back("Hold(" + reason + ")");
    held = reason;
}

void FakeSleepInhibitor::Release()
{
    calls.push_back("Release()");
    held.reset();
}

void FakeWakeTimer::Set(sysutils::TDateTime when, const std::string& what)
{
    calls.push_back("Set(" + sysutils::DateTimeToStr(when) + ")");
    at = when;
    description = what;
    Report(answer);
}

void FakeWakeTimer::Clear()
{
    calls.push_back("Clear()");
    at.reset();
    description.clear();
    Report(os::WakeStatus::NotWanted);
}

void FakeWakeTimer::Report(os::WakeStatus now)
{
    if (now == status)
        return;
    status = now;
    if (listener_) {
        const std::function<void()> listener = listener_;
        listener();
    }
}

void FakeLoginStart::Enable()
{
    calls.push_back("Enable()");
    enabled = true;
}

void FakeLoginStart::Disable()
{
    calls.push_back("Disable()");
    enabled = false;
}

} // namespace headless
