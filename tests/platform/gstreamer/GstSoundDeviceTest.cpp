#include "platform/gstreamer/GstSoundDevice.h"
#include "platform/gstreamer/GstSoundSystem.h"
#include "platform/gstreamer/SoundFiles.h"
#include "platform/media/MediaPlayer.h"
#include "platform/os/TemporaryFolder.h"
#include "platform/sysutils/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tavenor::testing::ReadRawSamples;

namespace {

// A fake sink that keeps the real pace, so that a sound is still playing just after Play.
const char* const RealTimeFakeSink = "fakesink sync=true";

// Writes the decoded sound as raw mono 16-bit samples, so a test can hear what was played.
std::string RawFileSink(const fs::path& raw, bool realTime)
{
    // The fixed format makes one second 22050 * 2 = 44100 bytes, which the size checks below count
    // on, and S16LE is the byte order ReadRawSamples expects. With sync=true the file grows at the
    // pace of the sound; with false it is written as fast as decoding allows.
    return "audioconvert ! audioresample ! audio/x-raw,format=S16LE,channels=1,rate=22050 ! filesink sync="
        + std::string(realTime ? "true" : "false") + " location=\"" + raw.string() + "\"";
}

class GstSoundDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavenor::testing::WriteToneWav(Path("tone.wav"), 0.5);
        // Five seconds outlast the 300 ms and 500 ms waits of the tests that cut a sound short, so
        // a sound that wrongly went on would still be writing.
        tavenor::testing::WriteToneWav(Path("long.wav"), 5.0);
        tavenor::testing::WriteToneMp3(Path("tone.mp3"), 0.5);
        tavenor::testing::WriteOneNoteMidi(Path("note.mid"));
        UseSink(RealTimeFakeSink);
    }

    void TearDown() override
    {
        // The environment belongs to the whole process, not to the fixture, so a value left here
        // would reach the tests that run after this one.
        unsetenv("TAVENOR_AUDIO_SINK");
    }

    std::string Path(const std::string& name) const { return folder_ / name; }

    // The sink is read at each Open.
    static void UseSink(const std::string& description)
    {
        // The last argument lets a test replace the sink that SetUp has already chosen.
        setenv("TAVENOR_AUDIO_SINK", description.c_str(), 1);
    }

    // Whether the device lets go of the output by itself within `bound`. It asks only for the
    // pipeline's state, never IsPlaying, which would look at the end itself.
    static bool LetsGoWithin(const media::GstSoundDevice& device, std::chrono::seconds bound)
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        // The deadline is looked at only while the output is still held, so a device found free on
        // a late poll still counts as having let go.
        while (device.HoldsOutput()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    // Real sound takes real time; the bound is far above the half second the sounds last.
    static bool EndsWithin(const media::SoundDevice& device, std::chrono::seconds bound)
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        // This also returns true for a sound that never started. A test that needs proof of
        // playing must check IsPlaying right after Play or look at the decoded samples.
        while (device.IsPlaying()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    const os::TemporaryFolder folder_{"tavenor-gst"};
};

// A row names one of the files SetUp writes. The name becomes part of the test's name, so it may
// hold only letters, digits and underscores.
struct SoundKind {
    const char* name;
    const char* file;
};

class EachSoundKind : public GstSoundDeviceTest, public ::testing::WithParamInterface<SoundKind> {};

const SoundKind soundKinds[] = {
    {"Wav", "tone.wav"},
    {"Mp3", "tone.mp3"},
    {"Midi", "note.mid"},
};

TEST_P(EachSoundKind, PlaysAtOnceAndEndsByItself)
{
    media::GstSoundDevice device;
    device.Open(Path(GetParam().file));
    EXPECT_FALSE(device.IsPlaying()) << "an opened sound waits for Play";
    device.Play();
    EXPECT_TRUE(device.IsPlaying()) << "Play returns while the sound goes on";
    EXPECT_TRUE(EndsWithin(device, 15s)) << "the sound plays to its end and then reports it";
    device.Close();
}

TEST_P(EachSoundKind, LetsGoOfTheOutputAtItsEndAndStaysOpen)
{
    media::GstSoundDevice device;
    device.Open(Path(GetParam().file));
    device.Play();
    EXPECT_TRUE(device.HoldsOutput()) << "a playing sound holds the output";
    EXPECT_TRUE(LetsGoWithin(device, 15s)) << "at its end the pipeline is down, with nobody asking";
    // Asked only after LetsGoWithin has returned, so that this query cannot be what noticed the
    // end and took the pipeline down.
    EXPECT_FALSE(device.IsPlaying());

    EXPECT_NO_THROW(device.Stop()) << "an ended sound is still open: Stop does nothing";
    EXPECT_FALSE(device.HoldsOutput()) << "Stop after the end takes no output";
    device.Play();
    EXPECT_TRUE(device.IsPlaying()) << "Play after the end starts the sound again";
    EXPECT_TRUE(device.HoldsOutput());
    EXPECT_TRUE(LetsGoWithin(device, 15s)) << "and lets go again at its second end";
    device.Close();
    EXPECT_FALSE(device.HoldsOutput());
}

TEST_P(EachSoundKind, DecodesToAudibleSound)
{
    const fs::path raw = folder_ / "decoded.raw";
    // Replaces the real-time sink from SetUp. Only the samples matter here, so the sound need not
    // be written at its own pace.
    UseSink(RawFileSink(raw, false));
    media::GstSoundDevice device;
    device.Open(Path(GetParam().file));
    device.Play();
    ASSERT_TRUE(EndsWithin(device, 15s));
    // The file is read only after Close, when the sink has finished with it.
    device.Close();

    const std::vector<int16_t> samples = ReadRawSamples(raw.string());
    // Half a second is about 11025 samples and the bound is 5512, which leaves room for formats
    // whose decoded length differs a little from the source.
    ASSERT_GT(samples.size(), 22050u / 4) << "at least a quarter of a second was decoded";
    // The widening to int matters for -32768, whose absolute value does not fit in 16 bits. The
    // limit of 300 is about -41 dBFS, while a note near -32 dBFS peaks around 820.
    int peak = 0;
    for (int16_t sample : samples)
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    // The synthesizer's default gain leaves one MIDI note near -32 dBFS; the tones reach -6.
    EXPECT_GT(peak, 300) << "the decoded sound is not silence (peak " << peak << " of 32767)";
}

INSTANTIATE_TEST_SUITE_P(Formats, EachSoundKind, ::testing::ValuesIn(soundKinds),
                         [](const auto& row) { return std::string(row.param.name); });

// One file that Open must refuse. The make function receives the full path and puts the bad
// content there; lambdas without captures convert to this plain function pointer.
struct BadFile {
    const char* name;
    const char* file;
    void (*make)(const std::string& path);
    const char* reason; // a part of the Czech reason
};

// The missing file's function does nothing, so its path stays absent. The reasons are searched as
// bytes in the error text, so both must use the same encoding.
const BadFile badFiles[] = {
    {"MissingFile", "nothing.wav", [](const std::string&) {}, "neexistuje"},
    {"TextNamedWav", "x.wav", [](const std::string& p) { tavenor::testing::WriteText(p, "Toto není zvuk.\n"); }, "zvuk"},
    {"EmptyMp3", "empty.mp3", [](const std::string& p) { tavenor::testing::WriteText(p, ""); }, "prázdný"},
    {"GarbageMidi", "broken.mid", [](const std::string& p) { tavenor::testing::WriteText(p, "MThd\x01\x02"); }, "přehrát"},
    // A picture decodes as video; no video sink may be tried for it (some crash without a display).
    {"PictureNamedWav", "picture.wav", [](const std::string& p) { tavenor::testing::WriteOnePixelPng(p); }, "neobsahuje zvuk"},
    {"FolderNamedMp3", "folder.mp3", [](const std::string& p) { fs::create_directory(p); }, "složka"},
};

class EachBadFile : public GstSoundDeviceTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(EachBadFile, OpenThrowsNamingTheFileAndTheReason)
{
    const std::string path = Path(GetParam().file);
    GetParam().make(path);
    media::GstSoundDevice device;
    // The error is caught by hand because its text is examined below. An exception of another type
    // passes this handler and GoogleTest reports it as a failure.
    try {
        device.Open(path);
        FAIL() << "Open of " << path << " should fail";
    } catch (const sysutils::EMCIDeviceError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("„" + path + "“"), std::string::npos) << "the text names the file: " << text;
        EXPECT_NE(text.find(GetParam().reason), std::string::npos) << "the text says why: " << text;
    }
    EXPECT_FALSE(device.IsPlaying());
    device.Play(); // a failed open leaves nothing to play, and nothing to fail on
    EXPECT_FALSE(device.IsPlaying());

    // The same device object is used again on purpose: a failed Open must leave it able to take a
    // good file.
    device.Open(Path("tone.wav"));
    device.Play();
    EXPECT_TRUE(device.IsPlaying()) << "the device opens the next file after a failure";
}

INSTANTIATE_TEST_SUITE_P(Files, EachBadFile, ::testing::ValuesIn(badFiles),
                         [](const auto& row) { return std::string(row.param.name); });

// The process's open files now.
int OpenFiles()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

struct SoundEnd {
    const char* name;
    void (*play)(media::GstSoundDevice& device, const std::string& file);
};

// Each way a sound ends in the program: played to its end with nobody asking (the device's own
// teardown then runs on GStreamer's thread) and the next sound opened; closed while it plays;
// stopped and closed; a file that cannot be played.
const SoundEnd soundEnds[] = {
    {"played to its end, then the next opened",
     [](media::GstSoundDevice& device, const std::string& file) {
         device.Open(file);
         device.Play();
         const auto deadline = std::chrono::steady_clock::now() + 15s;
         while (device.HoldsOutput() && std::chrono::steady_clock::now() < deadline)
             std::this_thread::sleep_for(5ms);
     }},
    {"closed while it plays",
     [](media::GstSoundDevice& device, const std::string& file) {
         device.Open(file);
         device.Play();
         device.Close();
     }},
    {"stopped, then closed",
     [](media::GstSoundDevice& device, const std::string& file) {
         device.Open(file);
         device.Play();
         device.Stop();
         device.Close();
     }},
    {"a file that cannot be played",
     [](media::GstSoundDevice& device, const std::string& file) {
         EXPECT_THROW(device.Open(file + ".txt"), sysutils::EMCIDeviceError);
     }},
};

TEST_F(GstSoundDeviceTest, EverySoundLetsGoOfItsFiles)
{
    UseSink("fakesink sync=false");
    for (const SoundKind& kind : soundKinds)
        tavenor::testing::WriteText(Path(kind.file) + ".txt", "Toto není zvuk.\n");
    media::GstSoundDevice device;
    // Counted while no pipeline exists: after a sound's end its teardown may still be running on
    // GStreamer's thread for a moment.
    const int before = OpenFiles();
    for (int round = 0; round < 5; ++round)
        for (const SoundKind& kind : soundKinds)
            for (const SoundEnd& end : soundEnds) {
                SCOPED_TRACE(std::string(kind.name) + ", " + end.name);
                end.play(device, Path(kind.file));
            }
    device.Close();
    // The last end's teardown may still be running on GStreamer's thread.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (OpenFiles() != before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(OpenFiles(), before) << "60 sounds later the process has the files it had before the first: each "
                                      "sound's pipeline, with its bus's socket pair, is let go when the sound ends";
}

TEST_F(GstSoundDeviceTest, UnreadableFileIsRefused)
{
    // Permission bits do not hold root back, so under root the file below would open and the
    // expectation would not apply.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string path = Path("locked.wav");
    tavenor::testing::WriteToneWav(path, 0.1);
    fs::permissions(path, fs::perms::none);
    media::GstSoundDevice device;
    EXPECT_THROW(device.Open(path), sysutils::EMCIDeviceError);
}

// The size of a raw file that a real-time sink is writing: it grows while the sound plays.
uintmax_t SizeOf(const fs::path& raw)
{
    // The error_code overload does not throw, so a file the sink has not created yet counts as 0
    // bytes.
    std::error_code error;
    const uintmax_t size = fs::file_size(raw, error);
    return error ? 0 : size;
}

// Whether a real-time sink has begun to write the sound within `bound`: the sound plays. A loaded
// machine may take long to start a pipeline; the wait ends as soon as the first samples are there.
bool StartsWritingWithin(const fs::path& raw, std::chrono::seconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (SizeOf(raw) == 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST_F(GstSoundDeviceTest, OpenWhilePlayingEndsTheFirstSound)
{
    const fs::path raw = folder_ / "first.raw";
    UseSink(RawFileSink(raw, true));
    media::GstSoundDevice device;
    device.Open(Path("long.wav"));
    device.Play();
    ASSERT_TRUE(StartsWritingWithin(raw, 15s)) << "the first sound plays";

    UseSink(RealTimeFakeSink);
    device.Open(Path("tone.wav"));
    EXPECT_FALSE(device.IsPlaying()) << "the new sound waits for Play";
    const uintmax_t sizeAtReopen = SizeOf(raw);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(SizeOf(raw), sizeAtReopen) << "the first sound no longer plays";
    EXPECT_LT(sizeAtReopen, 22050u * 2 * 5) << "the first sound was cut short";

    device.Play();
    EXPECT_TRUE(EndsWithin(device, 15s)) << "the second sound plays to its end";
}

TEST_F(GstSoundDeviceTest, DestroyingTheDeviceEndsItsSound)
{
    const fs::path raw = folder_ / "destroyed.raw";
    UseSink(RawFileSink(raw, true));
    {
        media::GstSoundDevice device;
        device.Open(Path("long.wav"));
        device.Play();
        ASSERT_TRUE(StartsWritingWithin(raw, 15s)) << "the sound plays";
    }
    const uintmax_t sizeAtEnd = SizeOf(raw);
    EXPECT_GT(sizeAtEnd, 0u) << "the sound had started";
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(SizeOf(raw), sizeAtEnd) << "nothing plays after the device is gone";
}

TEST_F(GstSoundDeviceTest, StopKeepsTheSoundOpenAndPlayGoesOn)
{
    media::GstSoundDevice device;
    device.Open(Path("tone.wav"));
    device.Play();
    device.Stop();
    EXPECT_FALSE(device.IsPlaying());
    // The checks ask only that the sound plays again and ends; they do not tell resuming from
    // starting over.
    device.Play();
    EXPECT_TRUE(device.IsPlaying()) << "a stopped sound is still open";
    EXPECT_TRUE(EndsWithin(device, 15s));

    device.Play();
    EXPECT_TRUE(device.IsPlaying()) << "Play after the end starts the sound again";
    EXPECT_TRUE(EndsWithin(device, 15s));
}

TEST_F(GstSoundDeviceTest, CloseAndStopOnAClosedDeviceDoNothing)
{
    media::GstSoundDevice device;
    EXPECT_NO_THROW(device.Close());
    EXPECT_NO_THROW(device.Stop());
    device.Open(Path("tone.wav"));
    device.Play();
    device.Close();
    EXPECT_FALSE(device.IsPlaying()) << "Close ends the sound";
    EXPECT_NO_THROW(device.Close());
    EXPECT_NO_THROW(device.Play());
    EXPECT_FALSE(device.IsPlaying()) << "a closed device has nothing to play";
}

TEST_F(GstSoundDeviceTest, ADeviceThatFailsOnlyAtPlayRaisesNothing)
{
    // The sink prerolls, so the open succeeds, and refuses to start playing.
    UseSink("fakesink state-error=paused-to-playing");
    media::GstSoundDevice device;
    ASSERT_NO_THROW(device.Open(Path("tone.wav")));
    EXPECT_NO_THROW(device.Play()) << "a device error after a successful open is not raised";
    // Polling allows the device to learn of the failure some time after Play has returned.
    EXPECT_TRUE(EndsWithin(device, 5s)) << "and the sound that could not start is not playing";
}

TEST_F(GstSoundDeviceTest, AnUnbuildableTestSinkIsReported)
{
    // The file opened below is a good one, so the error can come only from the sink description.
    UseSink("no-such-element-anywhere");
    media::GstSoundDevice device;
    EXPECT_THROW(device.Open(Path("tone.wav")), sysutils::EMCIDeviceError);
}

TEST_F(GstSoundDeviceTest, MediaPlayerPlaysThroughTheInstalledSystem)
{
    media::GstSoundSystem system;
    os::Install<media::SoundSystem>(&system);
    {
        media::TMediaPlayer player(nullptr);
        player.FileName = Path("nothing.mp3");
        EXPECT_THROW(player.Open(), sysutils::EMCIDeviceError);
        EXPECT_FALSE(player.IsOpen());

        player.FileName = Path("note.mid");
        player.Open();
        player.Play();
        EXPECT_TRUE(player.IsPlaying());
        player.Stop();
        player.Close();
        EXPECT_FALSE(player.IsPlaying());
    }
    os::Install<media::SoundSystem>(nullptr);
}

} // namespace
