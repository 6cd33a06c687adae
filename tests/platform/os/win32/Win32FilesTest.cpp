// Files, folders and the user on Windows: "\" paths, names with Czech letters at the UTF-16
// calls, saves that replace a file and add no CR, the %APPDATA% folder and the executable's.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "../TempFolder.h"
#include "platform/os/Files.h"
#include "platform/os/ProgramFolders.h"
#include "platform/os/Registry.h"
#include "platform/os/System.h"
#include "platform/os/UserName.h"
#include "platform/os/Utf8Path.h"
#include "platform/win32/WideText.h"

namespace os {
namespace {

using testing::TempFolder;

std::string ReadWide(const std::string& path)
{
    std::string bytes;
    const HANDLE file = ::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "(missing)";
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    ::CloseHandle(file);
    return bytes;
}

TEST(Win32Files, ExtractFileDirUnderstandsBothSeparatorsAndKeepsADriveRoot)
{
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Program Files\\Tavenor\\tavenor.exe", "C:\\Program Files\\Tavenor"},
        {"C:\\Users\\Jiří/AppData\\Color.dat", "C:\\Users\\Jiří/AppData"},
        {"C:\\names.dat", "C:\\"},
        {"C:/names.dat", "C:/"},
        {"bmp\\obnovit.bmp", "bmp"},
        {"names.dat", ""},
    };
    for (const auto& [path, folder] : cases)
        EXPECT_EQ(ExtractFileDir(path), folder) << path;
    EXPECT_EQ(JoinPath("C:\\Tavenor\\", "names.dat"), "C:\\Tavenor\\names.dat") << "no second separator";
    EXPECT_EQ(JoinPath("C:\\Program Files\\Tavenor", "names.dat"), "C:\\Program Files\\Tavenor\\names.dat")
        << "a folder the system gave keeps its separator";
    EXPECT_EQ(JoinPath("C:\\Temp\\test/bin", "names.dat"), "C:\\Temp\\test/bin/names.dat");
}

TEST(Win32Files, AFolderWithCzechLettersHoldsEveryKindOfStoredFile)
{
    TempFolder root;
    const std::string folder = root / "Jiří Novák/Tavenor";
    ASSERT_TRUE(MakeFolders(folder));
    EXPECT_TRUE(std::filesystem::is_directory(PathFromUtf8(folder))) << "made under its UTF-16 name";

    EXPECT_TRUE(FileCreate(folder + "/Color.dat"));
    EXPECT_TRUE(FileExists(folder + "/Color.dat"));
    ASSERT_TRUE(SaveStoredFile(folder + "/Color.dat", "15780518\n", SaveKind::UserFile));
    EXPECT_EQ(ReadWide(folder + "/Color.dat"), "15780518\n") << "binary: no CR before the LF";
    ASSERT_TRUE(SaveStoredFile(folder + "/Color.dat", "-16777201", SaveKind::UserFile))
        << "a save replaces the existing file";
    const StoredFile read = ReadStoredFile(folder + "/Color.dat");
    EXPECT_EQ(read.status, ReadStatus::Read);
    EXPECT_EQ(read.bytes, "-16777201");
    for (const auto& entry : std::filesystem::directory_iterator(PathFromUtf8(folder)))
        EXPECT_EQ(entry.path().filename().u8string(), u8"Color.dat") << "no temporary file is left";

    TRegistry hive(folder + "/registry.reg");
    ASSERT_TRUE(hive.OpenKey("\\SOFTWARE\\Orvelin\\Tavenor\\Jiří\\", true));
    hive.WriteString("Zprava", "Vstávej");
    TRegistry reader(folder + "/registry.reg");
    ASSERT_TRUE(reader.OpenKey("\\SOFTWARE\\Orvelin\\Tavenor\\Jiří\\", false));
    EXPECT_EQ(reader.ReadString("Zprava"), "Vstávej");
}

TEST(Win32Files, ReadingTellsAMissingFileFromAPathThroughAFile)
{
    TempFolder root;
    ASSERT_TRUE(SaveStoredFile(root / "soubor", "x", SaveKind::UserFile));
    EXPECT_EQ(ReadStoredFile(root / "chybí/registry.reg").status, ReadStatus::Missing)
        << "a missing folder on the way is a missing file, as on Linux";
    EXPECT_EQ(ReadStoredFile(root / "soubor/registry.reg").status, ReadStatus::NoFolder);
    EXPECT_EQ(ReadStoredFile(root.Path()).status, ReadStatus::NotRegular) << "a folder is no stored file";
}

TEST(Win32Files, AReadOnlyColourFileIsLeftAsItIs)
{
    TempFolder root;
    const std::string path = root / "Color.dat";
    ASSERT_TRUE(SaveStoredFile(path, "255", SaveKind::UserFile));
    ASSERT_TRUE(::SetFileAttributesW(WidePath(path).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(SaveStoredFile(path, "0", SaveKind::UserFile));
    EXPECT_EQ(ReadWide(path), "255");
    ::SetFileAttributesW(WidePath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The real folders, without the test override.
class Win32RealFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallFoldersForTesting(std::nullopt);
        if (const char* value = std::getenv("APPDATA"))
            appData = value;
    }
    void TearDown() override { ::_putenv_s("APPDATA", appData ? appData->c_str() : ""); }

    std::optional<std::string> appData;
};

TEST_F(Win32RealFolders, TheConfigFolderIsInAppData)
{
    ASSERT_EQ(::_wputenv_s(L"APPDATA", L"D:\\Profily\\Jiří\\Roaming"), 0);
    EXPECT_EQ(ConfigFolder(), "D:\\Profily\\Jiří\\Roaming\\Orvelin\\Tavenor");
    ASSERT_EQ(::_putenv_s("APPDATA", "relative\\folder"), 0);
    const std::string known = ConfigFolder();
    EXPECT_TRUE(known.ends_with("\\Orvelin\\Tavenor")) << "a relative APPDATA is ignored: " << known;
    EXPECT_EQ(known.find("relative"), std::string::npos) << known;
    EXPECT_EQ(known[1], ':') << "the shell's own roaming folder: " << known;
}

TEST_F(Win32RealFolders, TheExecutableFolderHoldsThisTestAndTheDataLieBesideIt)
{
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(ExecutableFolder(), ExtractFileDir(Utf8FromWide(self, length)));
    EXPECT_EQ(DataFolder(), ExecutableFolder()) << "an installed copy has names.dat beside it too";
}

bool FolderTakesAFile(const std::string& folder)
{
    const std::wstring probe = WidePath(JoinPath(folder, "zkouska-zapisu"));
    const HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

// scripts/build-windows.sh runs this one again as an unprivileged user, from a folder of root's
// with names.dat beside the executable (root may write everywhere, and wine runs as root here),
// and sets TAVENOR_EXPECT_INSTALLED_RUN so that it cannot pass by skipping.
TEST_F(Win32RealFolders, AnExecutableInAFolderTheUserCannotWriteKeepsColorDatInAppData)
{
    const std::string folder = ExecutableFolder();
    if (!FileExists(JoinPath(folder, "names.dat")) || FolderTakesAFile(folder)) {
        if (std::getenv("TAVENOR_EXPECT_INSTALLED_RUN") != nullptr)
            FAIL() << "names.dat is not beside the executable, or its folder " << folder << " takes new files";
        GTEST_SKIP() << "needs names.dat beside the executable in a folder this user cannot write";
    }
    EXPECT_FALSE(IsPortableRun()) << "names.dat alone does not make a run portable on Windows";
    EXPECT_EQ(ProgramFilePath(ProgramFile::NameDays), JoinPath(folder, "names.dat")) << "read beside the executable";
    const std::string colour = ProgramFilePath(ProgramFile::ColourScheme);
    const char* roaming = std::getenv("APPDATA");
    ASSERT_NE(roaming, nullptr);
    EXPECT_EQ(colour, JoinPath(JoinPath(roaming, "Orvelin\\Tavenor"), "Color.dat"));
    EXPECT_TRUE(FileCreate(colour)) << "the folder in %APPDATA% is made for the first show";
}

TEST(Win32UserName, TheNameIsTheAccountsAsGetUserNameWGivesIt)
{
    wchar_t buffer[257];
    DWORD length = 257;
    ASSERT_TRUE(::GetUserNameW(buffer, &length));
    std::string name;
    ASSERT_TRUE(GetUserNameA(name));
    EXPECT_EQ(name, Utf8FromWide(buffer, length - 1));
}

} // namespace
} // namespace os
