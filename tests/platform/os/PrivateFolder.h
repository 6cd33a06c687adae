#pragma once

#include <string>

namespace os::testing {

// Fails the test unless folder is kept from other users: mode 0700 on Linux; on Windows, which has
// no modes, a folder inside the user's own profile, whose rights admit no other user.
void ExpectPrivateFolder(const std::string& folder);
// The same for a file: mode 0600 on Linux, inside the user's profile on Windows.
void ExpectPrivateFile(const std::string& file);

} // namespace os::testing
