#include "../PrivateFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/os/Utf8Path.h"

namespace os::testing {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void ExpectInsideProfile(const std::string& path)
{
    const char* profile = std::getenv("USERPROFILE");
    ASSERT_NE(profile, nullptr) << "Windows names the user's profile in USERPROFILE";
    const std::string inside = Lower(Utf8FromPath(std::filesystem::weakly_canonical(PathFromUtf8(path))));
    const std::string home = Lower(Utf8FromPath(std::filesystem::weakly_canonical(PathFromUtf8(profile))));
    EXPECT_EQ(inside.rfind(home + "\\", 0), 0u) << path << " lies outside the user's profile " << profile;
}

} // namespace

void ExpectPrivateFolder(const std::string& folder)
{
    ASSERT_TRUE(std::filesystem::is_directory(PathFromUtf8(folder))) << folder;
    ExpectInsideProfile(folder);
}

void ExpectPrivateFile(const std::string& file)
{
    ASSERT_TRUE(std::filesystem::is_regular_file(PathFromUtf8(file))) << file;
    ExpectInsideProfile(file);
}

} // namespace os::testing
