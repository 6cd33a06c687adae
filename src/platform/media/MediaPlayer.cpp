#include "platform/media/MediaPlayer.h"

#include <exception>

#include "platform/sysutils/Exceptions.h"

namespace media {

TMediaPlayer::~TMediaPlayer()
{
    Close();
}

void TMediaPlayer::Open()
{
    Close();
    if (!device_)
        device_ = os::Required<SoundSystem>().CreateDevice();
    device_->Open(FileName);
    open_ = true;
}

void TMediaPlayer::Play()
{
    if (!open_)
        throw sysutils::EMCIDeviceError("No MCI device open");
    // A device error after a successful Open is not raised, whichever device it is.
    try {
        device_->Play();
    } catch (const std::exception&) {
    }
}

void TMediaPlayer::Stop()
{
    if (!open_)
        throw sysutils::EMCIDeviceError("No MCI device open");
    device_->Stop();
}

void TMediaPlayer::Close()
{
    if (!open_)
        return;
    open_ = false;
    try {
        device_->Close();
    } catch (...) {
        // Closing reports nothing.
    }
}

} // namespace media
