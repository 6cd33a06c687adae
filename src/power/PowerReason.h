#pragma once

#include <string>

#include "platform/os/PowerService.h"

namespace tavenor {

// The reason of the "Akce se nezdařila" box, in Czech: what kept the power manager from acting,
// then the system's own words in brackets when it gave any that add something.
std::string PowerReason(const os::PowerOutcome& outcome);

} // namespace tavenor
