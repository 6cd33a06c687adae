#pragma once

#include <optional>
#include <string>

namespace os {

// The real user id's entry in the user database (getpwuid_r), never the environment.
struct UserEntry {
    std::string loginName;
    std::string homeFolder;
};
std::optional<UserEntry> RealUserEntry();

} // namespace os
