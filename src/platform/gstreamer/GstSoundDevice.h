#pragma once

#include <memory>
#include <string>

#include "platform/media/SoundDevice.h"

// GStreamer's own types, declared here so that users of the device need no GStreamer headers.
struct _GstElement;

namespace media {

// One sound on a GStreamer playbin, audio only. Open prerolls the file (up to a few seconds)
// and throws EMCIDeviceError naming the file and the reason when it cannot be played; Play
// returns at once and the sound goes on on GStreamer's own threads until its end. The device
// runs no main loop: it looks at the pipeline's bus when it opens and when it is asked whether
// it is still playing. The sink is the desktop's audio output, or the GStreamer description in
// TAVENOR_AUDIO_SINK (for tests: "fakesink", "filesink location=...").
//
// A sound that reaches its end (or fails while it plays) lets go of the audio output at once: the
// pipeline is brought down to NULL from GStreamer's own thread, so the sound server sees no
// stream and the device may idle. The device stays open as far as its player is concerned: Stop
// does nothing more, and Play starts the file again from the beginning.
//
// The sound server sees an event sound ("media.role" "event") with the icon named at the
// device's making ("application.icon_name"), so that its mixer lists the alarm under the program.
class GstSoundDevice : public SoundDevice {
public:
    // `iconName` is the program's icon in the desktop's theme (its application ID); none is said
    // when it is empty.
    explicit GstSoundDevice(std::string iconName = std::string());
    ~GstSoundDevice() override;
    GstSoundDevice(const GstSoundDevice&) = delete;
    GstSoundDevice& operator=(const GstSoundDevice&) = delete;

    void Open(const std::string& path) override;
    void Play() override;
    void Stop() override;
    void Close() override;
    bool IsPlaying() const override;

    // Whether the pipeline holds the audio output (it is above READY): from Open until Close,
    // except after the end of a sound.
    bool HoldsOutput() const;

    // What GStreamer's threads share with the device; they keep it alive as long as they need it.
    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    std::string iconName_;
    std::string path_;
};

} // namespace media
