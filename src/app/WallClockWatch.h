#pragma once

#include "platform/sysutils/Clock.h"
#include "platform/sysutils/DateTime.h"

namespace tavenor {

// Notices the wall clock jumping: set by hand or by the network, or the hour of a daylight-saving
// change. Each reading compares how far the local wall clock moved since the one before with how
// far the elapsed-time clock moved (which counts a suspend too, and is never set); the difference
// is the jump. Differences of up to a second are taken as the two readings' own jitter, and the
// slow slewing of a clock being disciplined never adds up, since each reading is compared with
// the one just before.
class WallClockWatch {
public:
    // The jump since the last reading (0 when none, and at the first reading).
    sysutils::TDateTime Read(sysutils::TDateTime wallNow, sysutils::ElapsedInstant elapsedNow);

private:
    bool started_ = false;
    sysutils::TDateTime lastWall_ = 0;
    sysutils::ElapsedInstant lastElapsed_{};
};

} // namespace tavenor
