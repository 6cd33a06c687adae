// The media player's promises to the program, whatever the sound device: an open that fails is
// raised, a play that fails after a good open is not.

#include <gtest/gtest.h>

#include <memory>

#include "platform/media/MediaPlayer.h"
#include "platform/sysutils/Exceptions.h"

namespace media {
namespace {

// A device that opens every file and fails at everything after.
class FailingDevice : public SoundDevice {
public:
    void Open(const std::string&) override {}
    void Play() override { throw sysutils::EMCIDeviceError("Zvuk nelze přehrát"); }
    void Stop() override {}
    void Close() override {}
    bool IsPlaying() const override { return false; }
};

class FailingSystem : public SoundSystem {
public:
    std::unique_ptr<SoundDevice> CreateDevice() override { return std::make_unique<FailingDevice>(); }
};

TEST(MediaPlayerTest, ADeviceThatFailsOnlyAtPlayIsNotRaised)
{
    FailingSystem system;
    os::Install<SoundSystem>(&system);
    {
        TMediaPlayer player(nullptr);
        EXPECT_THROW(player.Play(), sysutils::EMCIDeviceError) << "a player that is not open says so";
        player.FileName = "budík.wav";
        player.Open();
        EXPECT_NO_THROW(player.Play()) << "the device's failure after a good open is not raised";
        EXPECT_NO_THROW(player.Stop());
        player.Close();
    }
    os::Install<SoundSystem>(nullptr);
}

} // namespace
} // namespace media
