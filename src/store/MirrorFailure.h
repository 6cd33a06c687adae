#pragma once

#include <string>

#include "platform/os/RegistryStore.h"

namespace tavenor {

// A store between closes (SavedAlarm::MirrorAlarm) that did not reach the disk, as the user is
// told of it.
struct MirrorFailure {
    os::StoreError error = os::StoreError::Other;
    bool armed = false;           // the alarm not saved is armed (else a cancel was not saved)
    bool olderAlarmMayReturn = false; // the key still holds an older alarm that a start would restore
    bool operator==(const MirrorFailure&) const = default;
};

inline constexpr const char* MirrorFailureCaption = "Tavenor";

// The box's text: what was not saved, why, and what a crash or the next start would bring.
std::string MirrorFailureText(const MirrorFailure& failure);
// Its first sentence alone, for an answer to a script: what was not saved, and why.
std::string MirrorFailureSummary(const MirrorFailure& failure);

} // namespace tavenor
