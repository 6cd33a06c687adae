#pragma once

#include <memory>
#include <string>

#include "platform/vcl/Component.h"
#include "platform/media/SoundDevice.h"

namespace media {

// The hidden media player of a window. FileName is a plain property; Open opens it (closing an
// open sound first); Play starts it and returns at once. Stop on a player that is not open throws
// EMCIDeviceError "No MCI device open"; Close on one does nothing. Destroying the player ends its
// sound. The sound device is made at the first Open, so a run without sound loads no sound code.
class TMediaPlayer : public vcl::TComponent {
public:
    explicit TMediaPlayer(vcl::TComponent* owner) : TComponent(owner) {}
    ~TMediaPlayer() override;

    std::string FileName;

    bool IsOpen() const { return open_; }
    bool IsPlaying() const { return open_ && device_ && device_->IsPlaying(); }

    void Open();
    void Play();
    void Stop();
    void Close();

private:
    std::unique_ptr<SoundDevice> device_;
    bool open_ = false;
};

} // namespace media
