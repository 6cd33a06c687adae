// The sound device against a real sound server: a PulseAudio of the test's own, on a socket in a
// temporary folder, with one null sink. What a user sees in the mixer is the server's list of
// streams; a sound that has ended must not stay in it, and one that plays is an event sound under
// the program's icon.

#include "platform/gstreamer/GstSoundDevice.h"
#include "platform/gstreamer/SoundFiles.h"
#include "platform/os/TemporaryFolder.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tavenor::testing::ChildProcess;

namespace {

bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((fs::path(folder) / program).c_str(), X_OK) == 0)
            return true;
    return false;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class SoundServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OnPath("pulseaudio") || !OnPath("pactl"))
            GTEST_SKIP() << "needs pulseaudio and pactl (scripts/install-deps.sh installs them)";
        const fs::path runtime = fs::path(folder_ / "runtime");
        fs::create_directories(runtime);
        fs::create_directories(folder_ / "state");
        socket_ = folder_ / "native";
        // The server's own folders, so that it touches nothing of the machine's; the device's
        // GStreamer sink finds it through PULSE_SERVER.
        setenv("PULSE_RUNTIME_PATH", runtime.c_str(), 1);
        setenv("PULSE_STATE_PATH", (folder_ / "state").c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
        unsetenv("TAVENOR_AUDIO_SINK");
        server_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{
                "pulseaudio", "-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1",
                "--disable-shm=yes", "--realtime=no", "--high-priority=no", "--log-target=stderr",
                "-L", "module-null-sink sink_name=tavenor_test",
                "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket_,
                "-L", "module-suspend-on-idle timeout=1"},
            folder_ / "server.log");
        ASSERT_TRUE(WaitFor([&] { return Pactl({"info"}).find("Server Name") != std::string::npos; }, 10s))
            << "the private sound server did not come up; its log: " << Read(folder_ / "server.log");
    }

    void TearDown() override
    {
        server_.reset();
        for (const char* name : {"PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "PULSE_SERVER"})
            unsetenv(name);
    }

    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // What pactl prints, or "" when it fails.
    std::string Pactl(const std::vector<std::string>& arguments)
    {
        const std::string out = folder_ / ("pactl-" + std::to_string(++calls_) + ".txt");
        std::vector<std::string> argv{"pactl", "--server=unix:" + socket_};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ChildProcess pactl(argv, out);
        if (!WaitFor([&] { return !pactl.Running(); }, 10s))
            return "";
        return Read(out);
    }

    // The streams the server plays, one line each.
    int StreamCount()
    {
        const std::string list = Pactl({"list", "short", "sink-inputs"});
        int lines = 0;
        for (char c : list)
            lines += c == '\n';
        return lines;
    }

    std::string SinkLine() { return Pactl({"list", "short", "sinks"}); }

    // What the server holds now, as pactl lists it, for the test's output.
    void Show(const char* when)
    {
        const std::string streams = Pactl({"list", "short", "sink-inputs"});
        std::cout << when << ":\n  pactl list short sink-inputs: " << (streams.empty() ? "(none)\n" : streams)
                  << "  pactl list short sinks: " << SinkLine();
    }

    std::string Path(const std::string& name) const { return folder_ / name; }

    const os::TemporaryFolder folder_{"tavenor-pulse"};
    std::string socket_;
    std::unique_ptr<ChildProcess> server_;
    int calls_ = 0;
};

TEST_F(SoundServerTest, ASoundThatEndsLeavesNoStreamAndTheOutputIdles)
{
    tavenor::testing::WriteToneWav(Path("warning.wav"), 1.0);
    media::GstSoundDevice device("cz.orvelin.Tavenor");
    device.Open(Path("warning.wav"));
    device.Play();
    ASSERT_TRUE(WaitFor([&] { return StreamCount() == 1; }, 3s))
        << "while it plays, the sound is one stream on the server: " << Pactl({"list", "short", "sink-inputs"});
    EXPECT_NE(SinkLine().find("RUNNING"), std::string::npos) << "the sink plays it: " << SinkLine();
    const std::string stream = Pactl({"list", "sink-inputs"});
    EXPECT_NE(stream.find("media.role = \"event\""), std::string::npos)
        << "the mixer sees an event sound: " << stream;
    EXPECT_NE(stream.find("application.icon_name = \"cz.orvelin.Tavenor\""), std::string::npos)
        << "under the program's icon: " << stream;
    Show("while the sound plays");

    // Nobody asks the device anything after Play, as in the program: the end alone must let go.
    EXPECT_TRUE(WaitFor([&] { return StreamCount() == 0; }, 4s))
        << "the stream is gone once the sound has ended: " << Pactl({"list", "short", "sink-inputs"});
    EXPECT_TRUE(WaitFor([&] { return SinkLine().find("SUSPENDED") != std::string::npos; }, 5s))
        << "with no stream left the output idles: " << SinkLine();
    Show("after the sound has ended");

    EXPECT_FALSE(device.IsPlaying());
    device.Play();
    EXPECT_TRUE(WaitFor([&] { return StreamCount() == 1; }, 3s)) << "Play after the end plays the sound again";
    device.Close();
    EXPECT_TRUE(WaitFor([&] { return StreamCount() == 0; }, 3s)) << "Close ends the stream";
}

} // namespace
