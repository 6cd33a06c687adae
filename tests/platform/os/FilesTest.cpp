#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "platform/os/Files.h"

namespace os {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

TEST(Files, FileExistsIsTrueForFilesOnly)
{
    TempFolder folder;
    WriteBytes(folder / "Color.dat", "1");
    std::filesystem::create_directories(folder / "bmp");
    EXPECT_TRUE(FileExists(folder / "Color.dat"));
    EXPECT_FALSE(FileExists(folder / "bmp")) << "a folder is not a file";
    EXPECT_FALSE(FileExists(folder / "missing.dat"));
    EXPECT_FALSE(FileExists(""));
}

TEST(Files, FileCreateLeavesAnEmptyFile)
{
    TempFolder folder;
    EXPECT_TRUE(FileCreate(folder / "Color.dat"));
    EXPECT_TRUE(FileExists(folder / "Color.dat"));
    EXPECT_EQ(ReadBytes(folder / "Color.dat"), "");
    WriteBytes(folder / "Color.dat", "15780518");
    EXPECT_TRUE(FileCreate(folder / "Color.dat"));
    EXPECT_EQ(ReadBytes(folder / "Color.dat"), "") << "an existing file is emptied";
    EXPECT_FALSE(FileCreate(folder / "missing/Color.dat"));
    EXPECT_FALSE(FileCreate(folder.Path())) << "a folder cannot be created as a file";
}

TEST(Files, ExtractFileDirGivesTheFolderWithoutItsSlash)
{
    const std::pair<std::string, std::string> cases[] = {
        {"/opt/tavenor/Color.dat", "/opt/tavenor"},
        {"/Color.dat", "/"},
        {"bmp/obnovit.bmp", "bmp"},
        {"Color.dat", ""},
        {"/opt/tavenor/", "/opt/tavenor"},
    };
    for (const auto& [path, folder] : cases)
        EXPECT_EQ(ExtractFileDir(path), folder) << path;
}

TEST(Files, JoinPathPutsOneSlashBetween)
{
    EXPECT_EQ(JoinPath("/opt/tavenor", "names.dat"), "/opt/tavenor/names.dat");
    EXPECT_EQ(JoinPath("/", "names.dat"), "/names.dat");
    EXPECT_EQ(JoinPath("", "names.dat"), "names.dat");
}

TEST(Files, AbsolutePathJoinsARelativePathToTheCurrentFolder)
{
    const std::string relative = AbsolutePath("zvuky/budik.wav");
    EXPECT_TRUE(std::filesystem::path(relative).is_absolute()) << relative;
    EXPECT_EQ(std::filesystem::path(relative), std::filesystem::current_path() / "zvuky" / "budik.wav");
    EXPECT_EQ(AbsolutePath(relative), relative) << "an absolute path stays as it is";
    EXPECT_EQ(AbsolutePath(""), "") << "no path stays none";
}

} // namespace
} // namespace os
