/*
 * Feeds names through the test override and checks which of them GetUserNameA lets through. The
 * name becomes one part of a registry key, so separators, control characters, broken UTF-8 and
 * overlong names have to be refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/os/UserName.h"

namespace os {
namespace {

class UserNameTest : public ::testing::Test {
protected:
    // The override outlives a single test, so it is cleared here even when an assertion failed.
    void TearDown() override { SetUserNameForTesting(std::nullopt); }
};

struct NameCase {
    const char* rule;
    std::string name;
    bool accepted;
};

TEST_F(UserNameTest, ANameThatCouldLeaveTheKeyIsRefused)
{
    const NameCase cases[] = {
        {"a plain login name", "alice", true},
        {"Czech letters", "jiří.novák", true},
        {"blanks, dots and dashes", "Jan Novák-2.0", true},
        {"the longest that fits the buffer", std::string(254, 'a'), true},
        {"empty", "", false},
        {"too long for the buffer", std::string(255, 'a'), false},
        {"a backslash would open a subkey", "..\\bob", false},
        {"a slash", "a/b", false},
        {"a newline", "alice\n[HKEY_LOCAL_MACHINE]", false},
        {"a tab", "a\tb", false},
        {"DEL", "a\x7F", false},
        {"a C1 control character", "a\xC2\x85", false},
        {"not UTF-8", "a\xFF", false},
        {"a NUL inside", std::string("al\0ice", 6), false},
    };
    for (const NameCase& row : cases) {
        SetUserNameForTesting(row.name);
        // The sentinel shows that a refused name leaves the caller's string as it was, neither
        // emptied nor half filled.
        std::string fetched = "unchanged";
        EXPECT_EQ(GetUserNameA(fetched), row.accepted) << row.rule;
        EXPECT_EQ(fetched, row.accepted ? row.name : std::string("unchanged")) << row.rule;
    }
}

} // namespace
} // namespace os
