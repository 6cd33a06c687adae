#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/os/TemporaryFolder.h"
#include "platform/os/Utf8Path.h"

namespace os::testing {

// A fresh folder of the test's own, removed with everything in it when the test ends.
using TempFolder = os::TemporaryFolder;

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(os::PathFromUtf8(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(os::PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The permission bits of a file.
inline unsigned ModeOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The names in a folder, sorted.
inline std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace os::testing
