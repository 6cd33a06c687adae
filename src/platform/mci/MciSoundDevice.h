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
//
// A sound that reaches its end lets go of the output: MCI tells the end to a message-only window
// of the device (through the thread's message loop), and the device closes its MCI device then.
// For its player the file stays open: Stop does nothing more, and Play opens it again and plays
// it from the beginning.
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

    // Whether an MCI device is open for the file: from Open until Close, except after the end of
    // a sound.
    bool HoldsOutput() const { return deviceOpen_; }

    // MCI's report about the last "play" (the window procedure's call).
    void OnPlayReport(unsigned flags, long deviceId);

private:
    void OpenDevice(const std::wstring& quotedPath);
    void CloseDevice();

    // A message-only window for MCI's reports, a HWND kept opaque here.
    void* window_ = nullptr;
    std::wstring alias_;
    std::wstring quotedPath_;
    std::string path_;
    // The player's view: a file is open.
    bool open_ = false;
    // MCI's: a device is open for it.
    bool deviceOpen_ = false;
};

// Makes MCI sound devices.
class MciSoundSystem : public SoundSystem {
public:
    std::unique_ptr<SoundDevice> CreateDevice() override;
};

} // namespace media
