#pragma once

#include <optional>
#include <string>

namespace os {

// The login name of the real user id, from the user database (never from the environment). The
// name becomes one component of a registry key, so a name that could leave or break the key is
// refused as a failed fetch: empty, longer than 254 bytes (the 255-character buffer with its NUL),
// holding "\", "/" or a control character, or not valid UTF-8.
bool GetUserNameA(std::string& name);

// Whether a fetched name passes the rules above.
bool IsAcceptableUserName(const std::string& name);

// Tests run under one account; this makes GetUserNameA fetch the given name instead (still
// checked by the same rules). std::nullopt goes back to the user database.
void SetUserNameForTesting(std::optional<std::string> name);

} // namespace os
