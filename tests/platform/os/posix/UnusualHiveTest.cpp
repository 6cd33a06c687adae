// Hives that only POSIX file systems can give: a FIFO in the hive's place, a hive behind a link,
// a hive too large to read, and a hive the user may not read (tested as an unprivileged user,
// since root reads every file).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../../support/AsUnprivilegedUser.h"
#include "../TempFolder.h"
#include "platform/os/HiveStore.h"
#include "platform/os/Registry.h"

namespace os {
namespace {

using testing::AsUnprivilegedUser;
using testing::GiveToUnprivilegedUser;
using testing::Listing;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// The key path that the tests open; in the hive file it appears as a section under
// HKEY_LOCAL_MACHINE.
constexpr const char* kUserKey = "\\SOFTWARE\\Orvelin\\Tavenor\\alice\\";
constexpr const char* kHeader = "Windows Registry Editor Version 5.00\n";

// Gives each test its own hive path without creating the config folder, so a test can first decide
// what stands there. The members build on one another and must keep their order.
class UnusualHive : public ::testing::Test {
protected:
    TempFolder folder;
    std::string configFolder = folder / "config/Orvelin/Tavenor";
    std::string hivePath = configFolder + "/registry.reg";
};

TEST_F(UnusualHive, AFifoInPlaceOfTheHiveIsSetAsideAtOnce)
{
    std::filesystem::create_directories(configFolder);
    // Opening a FIFO for reading without precautions would wait for a writer that never comes.
    ASSERT_EQ(::mkfifo(hivePath.c_str(), 0600), 0);
    TRegistry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(kUserKey, true)) << "a fresh hive begins; nobody waits for a writer";
    const std::vector<std::string> names = Listing(configFolder);
    ASSERT_EQ(names.size(), 2u);
    // The listing is sorted and "registry.reg" comes before any longer name that starts with it,
    // so the second entry is the one set aside.
    EXPECT_TRUE(std::filesystem::is_fifo(configFolder + "/" + names[1])) << names[1];
    EXPECT_TRUE(std::filesystem::is_regular_file(hivePath));
}

// One content for the link's target, and whether it counts as damage: an empty file is simply a
// hive with nothing in it, while garbage has to be kept aside.
struct LinkedCase {
    const char* what;
    std::string target; // what the file the link points at holds
    bool damaged;
};

TEST_F(UnusualHive, AHiveBehindALinkKeepsItsLinkEmptyOrDamaged)
{
    const std::string dotfiles = folder / "dotfiles";
    const std::string target = dotfiles + "/registry.reg";
    const LinkedCase cases[] = {
        {"an empty file", "", false},
        {"a damaged file", "garbage", true},
    };
    for (const LinkedCase& row : cases) {
        SCOPED_TRACE(row.what);
        // Both trees are cleared so that the second row doesn't find the hive or the link of the
        // first.
        std::filesystem::remove_all(folder / "config");
        std::filesystem::remove_all(dotfiles);
        std::filesystem::create_directories(configFolder);
        std::filesystem::create_directories(dotfiles);
        WriteBytes(target, row.target);
        std::filesystem::create_symlink(target, hivePath);

        TRegistry registry(hivePath);
        ASSERT_TRUE(registry.OpenKey(kUserKey, true));
        // The file is compared while the registry object is still alive, so the value must reach
        // the disk with this call and not only at destruction.
        registry.WriteBool("Alarm", true);

        EXPECT_TRUE(std::filesystem::is_symlink(hivePath)) << "the link stays a link";
        EXPECT_EQ(Listing(configFolder), std::vector<std::string>{"registry.reg"}) << "nothing is set aside beside the link";
        EXPECT_EQ(ReadBytes(target), std::string(kHeader) +
                                         "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice]\n"
                                         "\"Alarm\"=dword:00000001\n")
            << "the hive is written through the link";
        const std::vector<std::string> names = Listing(dotfiles);
        // The empty target leaves the hive alone in the folder; the damaged one leaves two
        // entries, the new hive and the old bytes.
        ASSERT_EQ(names.size(), row.damaged ? 2u : 1u) << "only damage is set aside, beside the target";
        if (row.damaged) {
            EXPECT_EQ(names[1].rfind("registry.reg.damaged-", 0), 0u) << names[1];
            EXPECT_EQ(ReadBytes(dotfiles + "/" + names[1]), row.target);
        }
    }
}

TEST_F(UnusualHive, AHiveLargerThanAnyRealOneIsSetAsideUnread)
{
    // A valid hive but for its size: a comment line padded (sparsely) past the bound.
    std::filesystem::create_directories(configFolder);
    // The text ends in an open comment, so the zero bytes that truncate appends belong to that
    // comment and the size alone decides.
    WriteBytes(hivePath, std::string(kHeader) + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice]\n"
                                                "\"Alarm\"=dword:00000001\n;");
    // One byte over the bound. The file grows without its padding being written, which keeps the
    // test quick even for a large bound.
    ASSERT_EQ(::truncate(hivePath.c_str(), static_cast<off_t>(kLargestHive) + 1), 0);

    TRegistry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(kUserKey, true));
    // The old file did hold "Alarm", so its absence shows that the key was opened in a fresh hive.
    EXPECT_FALSE(registry.ValueExists("Alarm")) << "nothing is read from it";
    const std::vector<std::string> names = Listing(configFolder);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].rfind("registry.reg.damaged-", 0), 0u) << names[1];
    EXPECT_EQ(std::filesystem::file_size(configFolder + "/" + names[1]), kLargestHive + 1) << "it is kept whole";

    // At the bound itself it is read.
    std::filesystem::remove(configFolder + "/" + names[1]);
    WriteBytes(hivePath, std::string(kHeader) + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice]\n"
                                                "\"Alarm\"=dword:00000001\n;");
    // Exactly at the bound, one byte less than before, the same content must be accepted. The same
    // registry object is used again, so this OpenKey has to read the file anew rather than rely on
    // what it held.
    ASSERT_EQ(::truncate(hivePath.c_str(), static_cast<off_t>(kLargestHive)), 0);
    ASSERT_TRUE(registry.OpenKey(kUserKey, false));
    EXPECT_TRUE(registry.ReadBool("Alarm"));
}

TEST_F(UnusualHive, AHiveThisUserMayNotReadStaysWhereItIsAndOpensNoKey)
{
    std::filesystem::create_directories(configFolder);
    // The folders below the temporary one were created by the test's own user, so each level is
    // handed over separately.
    for (const std::string& path : {folder.Path(), folder / "config", folder / "config/Orvelin", configFolder})
        ASSERT_TRUE(GiveToUnprivilegedUser(path));
    const std::string content = std::string(kHeader) + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice]\n";
    EXPECT_EQ(AsUnprivilegedUser([&]() -> std::string {
                  // Mode 0200 denies reading but allows writing, so nothing in the file system
                  // stops the registry from overwriting the hive; it has to hold back by itself.
                  // The mode is opened up again later only so that the content can be compared.
                  WriteBytes(hivePath, content);
                  ::chmod(hivePath.c_str(), 0200);
                  TRegistry registry(hivePath);
                  if (registry.OpenKey(kUserKey, true))
                      return "a key opened in a hive that cannot be read";
                  ::chmod(hivePath.c_str(), 0600);
                  if (Listing(configFolder) != std::vector<std::string>{"registry.reg"})
                      return "the unreadable hive was moved or something was left beside it";
                  if (ReadBytes(hivePath) != content)
                      return "the unreadable hive was written over";
                  return std::string();
              }),
              "");
}

} // namespace
} // namespace os
