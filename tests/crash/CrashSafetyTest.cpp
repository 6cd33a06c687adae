// The saved state survives the program being killed at any moment while it stores it: the hive
// always holds the old state whole or the new one whole (never some values of each, never a torn
// file set aside as damaged), and Color.dat always holds the old or the new number.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "crash/CrashStoreHelper.h"
#include "crash/RunAndKill.h"
#include "crash/StoredStateCheck.h"
#include "platform/os/HiveSyntax.h"
#include "platform/os/Registry.h"
#include "platform/os/TemporaryProgramFolders.h"
#include "platform/os/Utf8Path.h"
#include "platform/sysutils/Conversions.h"

namespace tavenor::crash {
namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(os::PathFromUtf8(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(CrashSafetyTest, KilledWhileStoringLeavesTheOldStateOrTheNewOne)
{
    // The helper's folders; it is told them on its command line.
    const os::TemporaryProgramFolders folders("tavenor-crash", "alice");
    folders.CopyIntoProgramFolder(TAVENOR_SOURCE_DIR "/data/names.dat", "names.dat");
    const std::string hivePath = folders.ConfigFolder() + "/registry.reg";
    const std::string colourPath = folders.ProgramFolder() + "/Color.dat";
    const StoredState states[] = {State(0), State(1)};
    std::mt19937 random(20261222);
    const int rounds = 120;
    for (int round = 0; round < rounds; ++round) {
        ASSERT_TRUE(RunAndKill(folders.ProgramFolder(), folders.ConfigFolder(), std::chrono::microseconds(random() % 15000)))
            << "the helper never started storing (round " << round << ")";

        const std::string text = ReadFile(hivePath);
        ASSERT_TRUE(os::ParseHive(text).has_value()) << "round " << round << ": the hive is damaged:\n" << text;
        for (const auto& entry : std::filesystem::directory_iterator(folders.ConfigFolder()))
            ASSERT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos)
                << "a hive was set aside as damaged";

        os::TRegistry hive(hivePath);
        ASSERT_TRUE(hive.OpenKey("\\SOFTWARE\\Orvelin\\Tavenor\\alice\\", false));
        EXPECT_TRUE(HoldsOneStateWhole(hive)) << "round " << round;

        const std::string colour = ReadFile(colourPath);
        EXPECT_TRUE(colour == sysutils::IntToStr(states[0].colour) || colour == sysutils::IntToStr(states[1].colour))
            << "round " << round << ": Color.dat holds \"" << colour << "\"";
    }
    int leftovers = 0;
    for (const std::string& folder : {folders.ConfigFolder(), folders.ProgramFolder()})
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            leftovers += entry.path().filename().string().find(".tmp") != std::string::npos;
    std::printf("crash: %d rounds, %d temporary files left behind\n", rounds, leftovers);
}

} // namespace
} // namespace tavenor::crash
