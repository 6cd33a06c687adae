// The saved state survives the program being killed at any moment while it stores it: the hive
// always holds the old state whole or the new one whole (never some values of each, never a torn
// file set aside as damaged), and Color.dat always holds the old or the new number.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "crash/CrashStoreHelper.h"
#include "platform/os/HiveSyntax.h"
#include "platform/os/Registry.h"
#include "platform/os/TemporaryProgramFolders.h"
#include "platform/sysutils/Conversions.h"

namespace tavenor::crash {
namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Starts the helper, waits for it to say it is storing, lets it run `delay`, kills it.
bool RunAndKill(const os::TemporaryProgramFolders& folders, std::chrono::microseconds delay)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::execl(TAVENOR_CRASH_HELPER, TAVENOR_CRASH_HELPER, folders.ProgramFolder().c_str(), folders.ConfigFolder().c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string said;
    pollfd wait{out[0], POLLIN, 0};
    while (said.find(ReadyLine) == std::string::npos && ::poll(&wait, 1, 20000) > 0) {
        char buffer[64];
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        said.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    const bool ready = said.find(ReadyLine) != std::string::npos;
    if (ready)
        std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return ready;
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
        ASSERT_TRUE(RunAndKill(folders, std::chrono::microseconds(random() % 15000)))
            << "the helper never started storing (round " << round << ")";

        const std::string text = ReadFile(hivePath);
        ASSERT_TRUE(os::ParseHive(text).has_value()) << "round " << round << ": the hive is damaged:\n" << text;
        for (const auto& entry : std::filesystem::directory_iterator(folders.ConfigFolder()))
            ASSERT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos)
                << "a hive was set aside as damaged";

        os::TRegistry hive(hivePath);
        ASSERT_TRUE(hive.OpenKey("\\SOFTWARE\\Orvelin\\Tavenor\\alice\\", false));
        EXPECT_TRUE(hive.ReadBool("Alarm")) << "both states are armed alarms";
        const double kdy = hive.ReadFloat("Kdy");
        const std::string message = hive.ReadString("Zprava");
        const std::string sound = hive.ReadString("Zvuk alarmu");
        const bool pending = hive.ReadBool("BUpozorneni");
        const int kind = hive.ReadInteger("Typ");
        int matches[2] = {0, 0};
        for (int which = 0; which < 2; ++which) {
            const StoredState& s = states[which];
            matches[which] = (kdy == s.alarmAt) + (message == s.message) + (sound == s.alarmSound) +
                             (pending == s.warningPending) + (kind == s.kind);
        }
        EXPECT_TRUE(kdy == states[0].alarmAt || kdy == states[1].alarmAt) << "round " << round << ": Kdy " << kdy;
        EXPECT_TRUE(message == states[0].message || message == states[1].message) << "round " << round << ": Zprava";
        EXPECT_TRUE(sound == states[0].alarmSound || sound == states[1].alarmSound) << "round " << round;
        EXPECT_TRUE(kind == states[0].kind || kind == states[1].kind) << "round " << round << ": Typ " << kind;
        EXPECT_TRUE(matches[0] == 5 || matches[1] == 5)
            << "round " << round << ": the key holds some values of each state (" << matches[0] << " of the first, "
            << matches[1] << " of the second)";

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
