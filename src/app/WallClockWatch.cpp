#include "app/WallClockWatch.h"

#include <cmath>

namespace tavenor {

namespace {
constexpr sysutils::TDateTime LargestJitter = sysutils::OneSecond;
} // namespace

sysutils::TDateTime WallClockWatch::Read(sysutils::TDateTime wallNow, std::int64_t elapsedMs)
{
    const bool first = !started_;
    const sysutils::TDateTime wallMoved = wallNow - lastWall_;
    const sysutils::TDateTime elapsed = static_cast<double>(elapsedMs - lastElapsedMs_) * sysutils::OneMillisecond;
    started_ = true;
    lastWall_ = wallNow;
    lastElapsedMs_ = elapsedMs;
    if (first)
        return 0;
    const sysutils::TDateTime jump = wallMoved - elapsed;
    return std::fabs(jump) > LargestJitter ? jump : 0;
}

} // namespace tavenor
