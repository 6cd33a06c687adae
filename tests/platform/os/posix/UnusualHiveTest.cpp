// Hives that only POSIX file systems can give: a FIFO in the hive's place, and a hive the user
// may not read (tested as an unprivileged user, since root reads every file).

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../../support/AsUnprivilegedUser.h"
#include "../TempFolder.h"
#include "platform/os/Registry.h"

namespace os {
namespace {

using testing::AsUnprivilegedUser;
using testing::GiveToUnprivilegedUser;
using testing::Listing;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

constexpr const char* kUserKey = "\\SOFTWARE\\Orvelin\\Tavenor\\alice\\";
constexpr const char* kHeader = "Windows Registry Editor Version 5.00\n";

class UnusualHive : public ::testing::Test {
protected:
    TempFolder folder;
    std::string configFolder = folder / "config/Orvelin/Tavenor";
    std::string hivePath = configFolder + "/registry.reg";
};

TEST_F(UnusualHive, AFifoInPlaceOfTheHiveIsSetAsideAtOnce)
{
    std::filesystem::create_directories(configFolder);
    ASSERT_EQ(::mkfifo(hivePath.c_str(), 0600), 0);
    TRegistry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(kUserKey, true)) << "a fresh hive begins; nobody waits for a writer";
    const std::vector<std::string> names = Listing(configFolder);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_fifo(configFolder + "/" + names[1])) << names[1];
    EXPECT_TRUE(std::filesystem::is_regular_file(hivePath));
}

TEST_F(UnusualHive, AHiveThisUserMayNotReadStaysWhereItIsAndOpensNoKey)
{
    std::filesystem::create_directories(configFolder);
    for (const std::string& path : {folder.Path(), folder / "config", folder / "config/Orvelin", configFolder})
        ASSERT_TRUE(GiveToUnprivilegedUser(path));
    const std::string content = std::string(kHeader) + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice]\n";
    EXPECT_EQ(AsUnprivilegedUser([&]() -> std::string {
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
