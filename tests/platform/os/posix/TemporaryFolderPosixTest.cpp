/*
 * Points TMPDIR at a regular file, under which no folder can be made, and expects the constructor
 * to throw.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "../TempFolder.h"
#include "platform/os/TemporaryFolder.h"

namespace os {
namespace {

namespace fs = std::filesystem;
using testing::WriteBytes;

// TMPDIR names the system's temporary folder on Linux.
TEST(TemporaryFolderTest, AFolderThatCannotBeMadeThrowsInsteadOfGivingAnEmptyPath)
{
    // The parent is made while TMPDIR still holds its usual value; afterwards the constructor
    // would fail here too.
    const TemporaryFolder parent("tavenor-tf");
    WriteBytes(parent / "a-file", "");
    const char* previous = std::getenv("TMPDIR");
    // Copied because the setenv below may invalidate the pointer.
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("TMPDIR", (parent / "a-file").c_str(), 1);
    EXPECT_THROW(TemporaryFolder("tavenor-tf"), fs::filesystem_error);
    if (saved)
        ::setenv("TMPDIR", saved->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

} // namespace
} // namespace os
