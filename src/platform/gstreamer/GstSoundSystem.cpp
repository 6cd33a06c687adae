#include "platform/gstreamer/GstSoundSystem.h"

#include "platform/gstreamer/GstInit.h"
#include "platform/gstreamer/GstSoundDevice.h"

namespace media {

std::unique_ptr<SoundDevice> GstSoundSystem::CreateDevice()
{
    EnsureGstreamer();
    return std::make_unique<GstSoundDevice>(iconName_);
}

} // namespace media
