#pragma once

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
class GstSoundDevice : public SoundDevice {
public:
    GstSoundDevice();
    ~GstSoundDevice() override;
    GstSoundDevice(const GstSoundDevice&) = delete;
    GstSoundDevice& operator=(const GstSoundDevice&) = delete;

    void Open(const std::string& path) override;
    void Play() override;
    void Stop() override;
    void Close() override;
    bool IsPlaying() const override;

private:
    void PollBus() const;

    _GstElement* playbin_ = nullptr;
    std::string path_;
    // Set by Play, cleared by Stop and Close.
    bool playing_ = false;
    // The end of the stream (or an error that ended it), read from the bus on demand.
    mutable bool ended_ = false;
};

} // namespace media
