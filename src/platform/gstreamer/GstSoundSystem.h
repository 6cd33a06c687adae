#pragma once

#include <memory>

#include "platform/media/SoundDevice.h"

namespace media {

// Makes GStreamer sound devices. Creating the system costs nothing; GStreamer starts at the
// first CreateDevice.
class GstSoundSystem : public SoundSystem {
public:
    std::unique_ptr<SoundDevice> CreateDevice() override;
};

} // namespace media
