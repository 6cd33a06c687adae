#pragma once

#include "platform/os/Installed.h"

#include <memory>
#include <string>

namespace media {

// One open sound: what TMediaPlayer drives. A backend's device plays a file by path.
// Open() prerolls and throws sysutils::EMCIDeviceError with a clear Czech text when the file is
// missing, unreadable or not playable. Play() returns at once; the sound goes on by itself. Play
// raises nothing: a device that fails only then, after a successful Open, just plays no sound.
// Destroying the device ends its sound.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    virtual void Open(const std::string& path) = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
    virtual bool IsPlaying() const = 0;
};

// Makes devices; the backend installs one.
// Found through os::Required<SoundSystem>(): the backend installs one before any player opens a sound.
class SoundSystem {
public:
    using InstalledSeam = SoundSystem;
    virtual ~SoundSystem() = default;
    virtual std::unique_ptr<SoundDevice> CreateDevice() = 0;
};

} // namespace media
