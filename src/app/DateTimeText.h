#pragma once

#include <string>

#include "platform/sysutils/DateTime.h"

namespace tavenor {

// The text of a TDateTime for the countdowns: below 1 (every negative value too) the time of day,
// from 1 on the date alone when there is no time of day, else the date and the time.
std::string DateTimeText(sysutils::TDateTime value);

} // namespace tavenor
