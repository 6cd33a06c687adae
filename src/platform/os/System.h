#pragma once

#include <optional>
#include <string>

namespace os {

// What the running system says about the program's place and its user, before any folders a test
// installed. One implementation per platform (platform/posix, platform/win32); ProgramFolders and
// GetUserNameA build their rules on these. Paths are UTF-8.

// The running executable's full path; empty when the system cannot say.
std::string SystemExecutablePath();

// Where an installed run keeps the files it writes: $XDG_CONFIG_HOME/Orvelin/Tavenor on Linux,
// %APPDATA%\Orvelin\Tavenor on Windows. Empty when there is no such folder.
std::string SystemConfigFolder();

// Where an installed run reads names.dat and bmp/ from, for an executable in executableFolder.
std::string SystemDataFolder(const std::string& executableFolder);

// Whether a run from executableFolder is portable, keeping every file beside the executable:
// names.dat lies beside it (on Windows, where an installed copy has names.dat beside it too, the
// folder must also take new files from this user, which Program Files does not).
bool SystemIsPortableFolder(const std::string& executableFolder);

// The login name of the user running the program, as the system gives it; std::nullopt when it
// cannot be fetched.
std::optional<std::string> SystemLoginName();

// Renames a file without ever replacing an existing one; false with errno EEXIST when the target
// is taken.
bool RenameNoReplace(const std::string& from, const std::string& to);

// The local time now as "YYYYMMDD-HHMMSS", for names of files set aside.
std::string LocalTimeStamp();

} // namespace os
