#include "app/WallClockWatch.h"

#include <chrono>
#include <cmath>

namespace tavenor {

namespace {
constexpr sysutils::TDateTime LargestJitter = sysutils::OneSecond;
} // namespace

sysutils::TDateTime WallClockWatch::Read(sysutils::TDateTime wallNow, sysutils::ElapsedInstant elapsedNow)
{
    const bool first = !started_;
    const sysutils::TDateTime wallMoved = wallNow - lastWall_;
    const sysutils::TDateTime elapsed =
        std::chrono::duration<double, std::chrono::days::period>(elapsedNow - lastElapsed_).count();
    started_ = true;
    lastWall_ = wallNow;
    lastElapsed_ = elapsedNow;
    if (first)
        return 0;
    const sysutils::TDateTime jump = wallMoved - elapsed;
    return std::fabs(jump) > LargestJitter ? jump : 0;
}

} // namespace tavenor
