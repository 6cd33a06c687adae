#pragma once

#include <string>

namespace sysutils {

// Decodes single-byte Windows-1250 text (the code page of names.dat) into UTF-8. Bytes below
// 0x80 pass unchanged, NUL included; the five bytes the code page leaves undefined (0x81, 0x83,
// 0x88, 0x90, 0x98) become U+FFFD, so no input yields invalid UTF-8.
std::string Windows1250ToUtf8(const std::string& text);

} // namespace sysutils
