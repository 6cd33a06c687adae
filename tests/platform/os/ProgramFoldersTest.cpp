#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "platform/os/Files.h"
#include "platform/os/ProgramFolders.h"
#include "platform/os/Registry.h"

namespace os {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

class ProgramFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(exe);
        std::filesystem::create_directories(data);
        InstallFoldersForTesting(ProgramFolders{exe, data, config});
    }
    void TearDown() override { InstallFoldersForTesting(std::nullopt); }

    TempFolder folder;
    std::string exe = folder / "bin";
    std::string data = folder / "share/tavenor";
    std::string config = folder / "home/.config/Orvelin/Tavenor";
};

TEST_F(ProgramFoldersTest, APortableRunKeepsEveryFileBesideTheExecutable)
{
    WriteBytes(exe + "/names.dat", "Nový rok\r\n");
    EXPECT_TRUE(IsPortableRun());
    EXPECT_EQ(ProgramFilePath(ProgramFile::NameDays), exe + "/names.dat");
    EXPECT_EQ(ProgramFilePath(ProgramFile::ColourScheme), exe + "/Color.dat");
    EXPECT_EQ(ProgramFilePath(ProgramFile::RestoreGlyph), exe + "/bmp/obnovit.bmp");
    EXPECT_EQ(ProgramFilePath(ProgramFile::MinimizeGlyph), exe + "/bmp/minimalizovat.bmp");
    EXPECT_EQ(ProgramFilePath(ProgramFile::ApplicationIcon), exe + "/tavenor.png");
    EXPECT_EQ(ProgramFilePath(DesignGlyph{"konec.bmp"}), exe + "/glyphs/konec.bmp");
    EXPECT_FALSE(std::filesystem::exists(config)) << "a portable run leaves the config folder alone";
}

TEST_F(ProgramFoldersTest, AnInstalledRunReadsSharedDataAndWritesTheConfigFolder)
{
    EXPECT_FALSE(IsPortableRun());
    EXPECT_EQ(ProgramFilePath(ProgramFile::NameDays), data + "/names.dat");
    EXPECT_EQ(ProgramFilePath(ProgramFile::RestoreGlyph), data + "/bmp/obnovit.bmp");
    EXPECT_EQ(ProgramFilePath(ProgramFile::MinimizeGlyph), data + "/bmp/minimalizovat.bmp");
    EXPECT_EQ(ProgramFilePath(ProgramFile::ApplicationIcon), data + "/tavenor.png");
    EXPECT_EQ(ProgramFilePath(DesignGlyph{"konec.bmp"}), data + "/glyphs/konec.bmp");
    EXPECT_EQ(ProgramFilePath(ProgramFile::ColourScheme), config + "/Color.dat");
    EXPECT_TRUE(FileCreate(ProgramFilePath(ProgramFile::ColourScheme)))
        << "the config folder is there to create Color.dat in at the first show";
    struct stat info {};
    ASSERT_EQ(::stat(config.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(ProgramFoldersTest, TheDefaultHiveLivesInTheConfigFolder)
{
    TRegistry registry;
    EXPECT_EQ(registry.HivePath(), config + "/registry.reg");
}

TEST_F(ProgramFoldersTest, AFolderNamedNamesDatDoesNotMakeARunPortable)
{
    std::filesystem::create_directories(exe + "/names.dat");
    EXPECT_FALSE(IsPortableRun());
}

// The real folders, without the test override.
class RealFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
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
        if (const char* value = std::getenv(name))
            slot = value;
    }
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
    EXPECT_EQ(ConfigFolder(), "/srv/cfg/Orvelin/Tavenor");
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    EXPECT_EQ(ConfigFolder(), "/home/alice/.config/Orvelin/Tavenor") << "a relative XDG_CONFIG_HOME is ignored";
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ConfigFolder(), "/home/alice/.config/Orvelin/Tavenor");
    ::unsetenv("HOME");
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
    EXPECT_EQ(std::filesystem::path(folder), std::filesystem::read_symlink("/proc/self/exe").parent_path());
}

TEST_F(RealFolders, AnInstalledRunReadsTheConfiguredDataFolder)
{
    EXPECT_FALSE(DataFolder().empty());
    EXPECT_EQ(DataFolder().front(), '/');
    if (!IsPortableRun()) {
        EXPECT_EQ(ProgramFilePath(ProgramFile::NameDays), DataFolder() + "/names.dat");
    }
}

} // namespace
} // namespace os
