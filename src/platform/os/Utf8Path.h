#pragma once

#include <filesystem>
#include <string>

namespace os {

// The program keeps paths as UTF-8 text; std::filesystem takes and gives them through these, so
// a folder name with Czech letters survives on every system (path::string() would use the
// Windows code page there).
std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

} // namespace os
