#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/os/TemporaryFolder.h"

namespace os::testing {

// A fresh folder of the test's own, removed with everything in it when the test ends.
using TempFolder = os::TemporaryFolder;

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace os::testing
