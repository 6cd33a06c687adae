// The saved alarm in the real registry survives the program being killed (TerminateProcess) at
// any moment while it stores it: the key holds the old state whole or the new one whole.

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>

#include "crash/RunAndKill.h"
#include "crash/StoredStateCheck.h"
#include "platform/os/Registry.h"
#include "platform/os/TemporaryProgramFolders.h"
#include "platform/win32/WideText.h"
#include "platform/win32/WindowsRegistryStore.h"

namespace tavenor::crash {
namespace {

TEST(RegistryCrashTest, KilledWhileStoringInTheRegistryLeavesTheOldStateOrTheNewOne)
{
    const os::TemporaryProgramFolders folders("tavenor-crash-registry", "alice");
    folders.CopyIntoProgramFolder(TAVENOR_SOURCE_DIR "/data/names.dat", "names.dat");
    // A user key of this test's own, removed at the end.
    std::random_device source;
    const std::string user = "TavenorCrashTest-" + std::to_string(source());
    const std::string subkey = "SOFTWARE\\Orvelin\\Tavenor\\" + user;
    std::mt19937 random(20261223);
    const int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
        ASSERT_TRUE(RunAndKill(folders.ProgramFolder(), folders.ConfigFolder(),
                               std::chrono::microseconds(random() % 15000), {"--registry", user}))
            << "the helper never started storing (round " << round << ")";
        os::TRegistry key(std::make_unique<os::WindowsRegistryStore>());
        ASSERT_TRUE(key.OpenKey("\\" + subkey + "\\", false)) << "round " << round;
        EXPECT_TRUE(HoldsOneStateWhole(key)) << "round " << round;
    }
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        ::RegDeleteTreeW(root, os::WideFromUtf8(subkey).c_str());
}

} // namespace
} // namespace tavenor::crash
