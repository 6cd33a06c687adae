/*
 * Checks the lifetime of the two scoped helpers that tests use for their files, against the real
 * file system. Each test makes its objects in an inner block and copies a path into a string
 * outside it, so that after the block ends it can look at what the destructors left. The second
 * test also asks the program's own lookup functions, which the helper redirects while it lives and
 * releases when it goes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "PrivateFolder.h"
#include "TempFolder.h"
#include "platform/os/ProgramFolders.h"
#include "platform/os/TemporaryFolder.h"
#include "platform/os/TemporaryProgramFolders.h"
#include "platform/os/UserName.h"

namespace os {
namespace {

namespace fs = std::filesystem;
using testing::ExpectPrivateFolder;
using testing::WriteBytes;

TEST(TemporaryFolderTest, EachIsAFreshPrivateFolderRemovedWithItsContent)
{
    std::string first;
    {
        const TemporaryFolder a("tavenor-tf");
        const TemporaryFolder b("tavenor-tf");
        first = a.Path();
        ASSERT_NE(a.Path(), b.Path()) << "two folders made at once share a name";
        // A match at position 0 means that the folder's name starts with the prefix; what follows
        // it differs between the two.
        EXPECT_EQ(fs::path(a.Path()).filename().string().rfind("tavenor-tf-", 0), 0u) << a.Path();
        EXPECT_TRUE(fs::is_empty(a.Path()));
        ExpectPrivateFolder(a.Path());
        // Nested content makes the removal prove itself on a tree, since removing a single folder
        // that isn't empty would fail.
        fs::create_directories(a / "deeper/still");
        WriteBytes(a / "deeper/still/file", "x");
    }
    EXPECT_FALSE(fs::exists(first)) << "the folder and its content outlive the object";
}

TEST(TemporaryProgramFoldersTest, TheProgramLivesInThemUntilTheyGo)
{
    std::string root;
    {
        const TemporaryProgramFolders folders("tavenor-tpf", "bohuslav");
        root = folders.Root();
        folders.CopyIntoProgramFolder(TAVENOR_SOURCE_DIR "/data/names.dat", "names.dat");
        EXPECT_EQ(ProgramFilePath(ProgramFile::NameDays), folders.ProgramFolder() + "/names.dat");
        EXPECT_TRUE(fs::is_regular_file(ProgramFilePath(ProgramFile::NameDays)));
        EXPECT_EQ(ConfigFolder(), folders.ConfigFolder());
        EXPECT_EQ(folders.ConfigFolder().rfind(root + "/", 0), 0u) << "the config folder lies outside the root";
        std::string user;
        ASSERT_TRUE(GetUserNameA(user));
        EXPECT_EQ(user, "bohuslav");
    }
    EXPECT_FALSE(fs::exists(root));
    EXPECT_NE(ProgramFilePath(ProgramFile::NameDays).rfind(root, 0), 0u)
        << "the program still looks for its files in a removed folder";
    std::string user;
    // The real lookup may succeed or fail on the machine running the test, so both pass as long as
    // the override's name is gone.
    EXPECT_TRUE(!GetUserNameA(user) || user != "bohuslav") << "the test's user name outlives the folders";
}

} // namespace
} // namespace os
