#pragma once

#include <string>

#include "platform/sysutils/DateTime.h"

namespace tavenor {

inline constexpr const char* ProductText = "Tavenor 1.0 CZ";

// The tray tip: the product text while nothing is armed, else the time left to the alarm in
// whole days with the Czech plural of "day" and then the time of day left over. Past the instant
// (a cancelled alarm) it counts the time since, without days.
std::string TrayHintText(bool armed, sysutils::TDateTime alarmAt, sysutils::TDateTime now);

} // namespace tavenor
