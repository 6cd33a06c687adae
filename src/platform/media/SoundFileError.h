#pragma once

#include <string>

namespace media {

// The failures every sound device reports in the same words (sysutils::EMCIDeviceError):
// "Soubor „<path>“ nelze otevřít: <reason>." for a file that cannot be opened, and
// "Soubor „<path>“ nelze přehrát: <reason>." for one that opens but does not play.
[[noreturn]] void ThrowCannotOpen(const std::string& path, const std::string& reason);
[[noreturn]] void ThrowCannotPlay(const std::string& path, const std::string& reason);

} // namespace media
