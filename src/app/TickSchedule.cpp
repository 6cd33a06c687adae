#include "app/TickSchedule.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tavenor {

namespace {

using std::chrono::milliseconds;
constexpr std::int64_t MsPerSecond = 1000;

// Whole milliseconds, as the time texts read a value.
std::int64_t WholeMs(sysutils::TDateTime value)
{
    return std::llround(value / sysutils::OneMillisecond);
}

std::int64_t FloorMod(std::int64_t value, std::int64_t by)
{
    const std::int64_t rest = value % by;
    return rest < 0 ? rest + by : rest;
}

// The wait for a step due `leftMs` from now: at its instant; at once when the tick's own test
// (in TDateTime) still finds it a hair ahead; the cadence when it was due and is still not taken.
milliseconds StepIn(std::int64_t leftMs, bool stillAhead)
{
    if (leftMs > 0)
        return milliseconds(leftMs);
    return stillAhead ? milliseconds(1) : TickCadence;
}

} // namespace

std::optional<milliseconds> NextTickIn(const TickView& view, sysutils::TDateTime now)
{
    std::optional<milliseconds> next;
    const auto consider = [&next](milliseconds wait) { next = next ? std::min(*next, wait) : wait; };

    if (view.windowShown) {
        consider(milliseconds(MsPerSecond - FloorMod(WholeMs(now), MsPerSecond)));
    } else if (view.armed) {
        // The hint shows the time left truncated to whole seconds: it drops a second just after
        // each whole second before the instant, and past it (counting up) at each whole second.
        // Within the last second it reads 0:00:00 until a second has passed since the instant.
        const std::int64_t leftMs = WholeMs(view.alarmAt - now);
        if (leftMs >= MsPerSecond)
            consider(milliseconds(leftMs % MsPerSecond + 1));
        else if (leftMs > 0)
            consider(milliseconds(leftMs + MsPerSecond));
        else
            consider(milliseconds(MsPerSecond - (-leftMs) % MsPerSecond));
    }

    if (view.armed && !view.cancelled) {
        consider(StepIn(WholeMs(view.alarmAt - now), now < view.alarmAt));
        if (view.warningPending) {
            const sysutils::TDateTime warnAt = view.alarmAt - view.warningLead;
            consider(StepIn(WholeMs(warnAt - now), now + view.warningLead < view.alarmAt));
        }
    }
    return next;
}

std::optional<milliseconds> NextCountdownTickIn(bool shown, sysutils::TDateTime shownAt, sysutils::TDateTime now)
{
    if (!shown)
        return std::nullopt;
    constexpr std::int64_t HalfSecond = MsPerSecond / 2;
    const std::int64_t openMs = WholeMs(now - shownAt);
    if (openMs < HalfSecond)
        return milliseconds(HalfSecond - std::max<std::int64_t>(openMs, 0));
    return milliseconds(MsPerSecond - (openMs - HalfSecond) % MsPerSecond);
}

} // namespace tavenor
