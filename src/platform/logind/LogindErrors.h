#pragma once

#include <string>

#include "platform/os/PowerService.h"

namespace os {

// What a D-Bus error from logind (or from the bus on its way there) means to the user: the kind
// of failure, and logind's own text kept only where it says more than the kind already does.
// D-Bus's boilerplate ("Did not receive a reply. Possible causes include ...", "The name ... was
// not provided by any .service files") and logind's generic phrases are dropped.
PowerOutcome LogindFailure(const std::string& errorName, const std::string& message);

} // namespace os
