/*
 * Reads permission bits with stat for the shared privacy checks; a failed ASSERT leaves only the
 * helper, not the calling test.
 */
#include "../PrivateFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace os::testing {

void ExpectPrivateFolder(const std::string& folder)
{
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
    // The mask leaves out the setgid bit, which a folder can inherit from its parent.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder << " is the user's alone";
}

void ExpectPrivateFile(const std::string& file)
{
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
    EXPECT_EQ(info.st_mode & 07777, 0600u) << file << " is the user's alone";
}

} // namespace os::testing
