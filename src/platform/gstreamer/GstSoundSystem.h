#pragma once

#include <memory>
#include <string>

#include "platform/media/SoundDevice.h"

namespace media {

// Makes GStreamer sound devices. Creating the system costs nothing; GStreamer starts at the
// first CreateDevice.
class GstSoundSystem : public SoundSystem {
public:
    // `iconName`: the program's icon name, which each device's stream carries (GstSoundDevice).
    explicit GstSoundSystem(std::string iconName = std::string()) : iconName_(std::move(iconName)) {}

    std::unique_ptr<SoundDevice> CreateDevice() override;

private:
    std::string iconName_;
};

} // namespace media
