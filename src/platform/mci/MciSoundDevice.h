#pragma once

#include <memory>
#include <string>

#include "platform/media/SoundDevice.h"

namespace media {

// One sound through the Windows media control interface (mciSendStringW): "open" with an alias
// of its own, "play", "stop", "close". MP3, WAV and MID, each by the device Windows picks for its
// extension. Open checks the file first, so that the usual mistakes get the same plain Czech
// reasons as on Linux, and throws EMCIDeviceError naming the file and the reason; Play returns
// at once and the sound goes on by itself.
class MciSoundDevice : public SoundDevice {
public:
    MciSoundDevice();
    ~MciSoundDevice() override;
    MciSoundDevice(const MciSoundDevice&) = delete;
    MciSoundDevice& operator=(const MciSoundDevice&) = delete;

    void Open(const std::string& path) override;
    void Play() override;
    void Stop() override;
    void Close() override;
    bool IsPlaying() const override;

private:
    std::wstring alias_;
    std::string path_;
    bool open_ = false;
};

// Makes MCI sound devices.
class MciSoundSystem : public SoundSystem {
public:
    std::unique_ptr<SoundDevice> CreateDevice() override;
};

} // namespace media
