/*
 * Checks that a names.dat file beside the executable decides where the program's files are looked
 * for. The fixture lays out executable and shared data folders under a temporary folder and
 * installs them before each test; TearDown takes them out again, since the installed folders
 * outlive the fixture object. The tests then compare the paths that ProgramFilePath gives with and
 * without that file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PrivateFolder.h"
#include "TempFolder.h"
#include "platform/os/Files.h"
#include "platform/os/ProgramFolders.h"
#include "platform/os/Registry.h"

namespace os {
namespace {

using testing::ExpectPrivateFolder;
using testing::TempFolder;
using testing::WriteBytes;

class ProgramFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(exe);
        std::filesystem::create_directories(data);
        // config is named here but not created, so a test can tell whether the code under test
        // made it or left it alone.
        InstallFoldersForTesting(ProgramFolders{exe, data, config});
    }
    void TearDown() override { InstallFoldersForTesting(std::nullopt); }

    // Must stay the first member: the paths below are built from it, and members are initialised
    // in this order.
    TempFolder folder;
    std::string exe = folder / "bin";
    std::string data = folder / "share/tavenor";
    std::string config = folder / "home/.config/Orvelin/Tavenor";
};

TEST_F(ProgramFoldersTest, APortableRunKeepsEveryFileBesideTheExecutable)
{
    // Written after SetUp installed the folders, so the answer cannot have been settled at the
    // installation.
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
    // FileCreate needs the folder to exist and SetUp made none, so it has to come into being on
    // the way here.
    EXPECT_TRUE(FileCreate(ProgramFilePath(ProgramFile::ColourScheme)))
        << "the config folder is there to create Color.dat in at the first show";
    ExpectPrivateFolder(config);
}

TEST_F(ProgramFoldersTest, TheDefaultHiveLivesInTheConfigFolder)
{
    TRegistry registry;
    EXPECT_EQ(registry.HivePath(), config + "/registry.reg");
}

TEST_F(ProgramFoldersTest, AFolderNamedNamesDatDoesNotMakeARunPortable)
{
    // A test for mere existence would take this folder for the file.
    std::filesystem::create_directories(exe + "/names.dat");
    EXPECT_FALSE(IsPortableRun());
}

} // namespace
} // namespace os
