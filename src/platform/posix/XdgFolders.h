#pragma once

#include <string>

namespace os {

// The user's configuration folder by the XDG rules: $XDG_CONFIG_HOME when it is an absolute
// path, else ~/.config with ~ from HOME or, without it, from the user database. Empty when there
// is none.
std::string XdgConfigHome();

} // namespace os
