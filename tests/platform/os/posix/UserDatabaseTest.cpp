#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/os/UserName.h"

namespace os {
namespace {

TEST(UserDatabase, TheRealNameComesFromTheUserDatabaseNotTheEnvironment)
{
    const struct passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const std::string expected = entry->pw_name;
    ::setenv("USER", "mallory", 1);
    ::setenv("LOGNAME", "mallory", 1);
    std::string name;
    ASSERT_TRUE(GetUserNameA(name));
    EXPECT_EQ(name, expected);
}

} // namespace
} // namespace os
