// The program's folders as Linux gives them, without the test override.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/os/ProgramFolders.h"

namespace os {
namespace {

// The real folders, without the test override.
class RealFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An override left in place would answer instead of the environment, so it goes before
        // anything is read.
        InstallFoldersForTesting(std::nullopt);
        Save("XDG_CONFIG_HOME", xdg);
        Save("HOME", home);
    }
    void TearDown() override
    {
        Restore("XDG_CONFIG_HOME", xdg);
        Restore("HOME", home);
    }
    static void Save(const char* name, std::optional<std::string>& slot)
    {
        // A variable that isn't set leaves the slot empty, which differs from one set to an empty
        // string. The value is copied because a later setenv may invalidate the pointer from
        // getenv.
        if (const char* value = std::getenv(name))
            slot = value;
    }
    // An empty slot removes the variable again, so later tests see the environment exactly as it
    // was.
    static void Restore(const char* name, const std::optional<std::string>& slot)
    {
        if (slot)
            ::setenv(name, slot->c_str(), 1);
        else
            ::unsetenv(name);
    }
    std::optional<std::string> xdg;
    std::optional<std::string> home;
};

TEST_F(RealFolders, TheConfigFolderFollowsTheXdgRules)
{
    ::setenv("XDG_CONFIG_HOME", "/srv/cfg/", 1);
    ::setenv("HOME", "/home/alice", 1);
    // The trailing slash of the variable must not double: "/srv/cfg/" gives
    // "/srv/cfg/Orvelin/Tavenor".
    EXPECT_EQ(ConfigFolder(), "/srv/cfg/Orvelin/Tavenor");
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    EXPECT_EQ(ConfigFolder(), "/home/alice/.config/Orvelin/Tavenor") << "a relative XDG_CONFIG_HOME is ignored";
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ConfigFolder(), "/home/alice/.config/Orvelin/Tavenor");
    ::unsetenv("HOME");
    // With both variables gone the home folder depends on the account running the test, so only
    // the shape of the path is checked: absolute, with the usual ending.
    const std::string fromDatabase = ConfigFolder();
    EXPECT_FALSE(fromDatabase.empty());
    EXPECT_EQ(fromDatabase.front(), '/');
    EXPECT_TRUE(fromDatabase.ends_with("/.config/Orvelin/Tavenor")) << fromDatabase;
}

TEST_F(RealFolders, TheExecutableFolderHoldsThisTest)
{
    const std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_NE(folder.back(), '/');
    // The kernel's link to the running binary gives an answer independent of the code under test.
    EXPECT_EQ(std::filesystem::path(folder), std::filesystem::read_symlink("/proc/self/exe").parent_path());
}

TEST_F(RealFolders, AnInstalledRunReadsTheConfiguredDataFolder)
{
    EXPECT_FALSE(DataFolder().empty());
    EXPECT_EQ(DataFolder().front(), '/');
    // A portable run may take the file from elsewhere, so the exact path is checked only for an
    // installed one.
    if (!IsPortableRun()) {
        EXPECT_EQ(ProgramFilePath(ProgramFile::NameDays), DataFolder() + "/names.dat");
    }
}

} // namespace
} // namespace os
