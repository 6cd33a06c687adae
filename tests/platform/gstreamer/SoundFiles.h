#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavenor::testing {

// Sound files made on the spot, so that the tests own every byte they play.

// A mono 16-bit WAV holding a sine tone at half the full scale.
void WriteToneWav(const std::string& path, double seconds, int sampleRate = 22050, double frequency = 440.0);
// The same tone as MP3, encoded by lame from a WAV beside it; throws when lame fails.
void WriteToneMp3(const std::string& path, double seconds);
// A Standard MIDI File of one track with one half-second note (middle C on a piano).
void WriteOneNoteMidi(const std::string& path);
// A valid one-pixel PNG picture: a file GStreamer recognises and decodes, with no sound in it.
void WriteOnePixelPng(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

// Signed 16-bit samples of a raw file, as a filesink behind audioconvert writes them.
std::vector<int16_t> ReadRawSamples(const std::string& path);

} // namespace tavenor::testing
