#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/media/SoundDevice.h"

namespace headless {

// Sound without a sound card: a file opens when it exists and starts like a WAV, MP3 or MIDI
// file; a playing sound plays until it is stopped, closed or replaced, or until the test ends it.
// Every call is written to a shared log ("1 open /x.wav", "1 play", ...), the number telling the
// devices apart in the order they were made.
class FakeSoundSystem : public media::SoundSystem {
public:
    std::unique_ptr<media::SoundDevice> CreateDevice() override;

    const std::vector<std::string>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }
    // The paths that are playing now.
    std::vector<std::string> Playing() const;
    // Every sound comes to its end, as if its file were over.
    void FinishAll();

private:
    friend class FakeSoundDevice;
    struct State {
        std::string path;
        bool open = false;
        bool playing = false;
    };
    std::vector<std::shared_ptr<State>> devices_;
    std::vector<std::string> log_;
};

} // namespace headless
