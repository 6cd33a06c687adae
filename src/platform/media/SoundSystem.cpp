#include "platform/media/SoundDevice.h"

#include <stdexcept>

namespace media {

namespace {

// The backend installs its sound system once at start-up, before any player opens a sound;
// the tests install a fake one. Nothing here owns it.
SoundSystem* installedSoundSystem = nullptr;

} // namespace

void InstallSoundSystem(SoundSystem* system)
{
    installedSoundSystem = system;
}

SoundSystem& CurrentSoundSystem()
{
    if (!installedSoundSystem)
        throw std::logic_error("no sound system is installed");
    return *installedSoundSystem;
}

} // namespace media
