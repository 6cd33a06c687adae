/*
 * Builds small sound files and other test inputs in memory and writes each in one go, so the tests
 * need no stored media. WAV fields go out low byte first and MIDI fields high byte first, each
 * through its own helper. The MP3 is the exception: an external encoder makes it from a temporary
 * WAV. ReadRawSamples goes the other way and turns a sink's output back into numbers.
 */
#include "platform/gstreamer/SoundFiles.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/ChildProcess.h"

namespace tavenor::testing {

namespace {

// Shifting makes the result independent of the host's byte order: 22050 (0x5622) in 4 bytes
// becomes 22 56 00 00. More than 4 bytes would shift a 32-bit value too far.
void PutLittle(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutBig(std::string& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one check covers opening and
    // writing.
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

void WriteToneWav(const std::string& path, double seconds, int sampleRate, double frequency)
{
    const auto samples = static_cast<uint32_t>(seconds * sampleRate);
    const uint32_t dataBytes = samples * 2;
    std::string out;
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36. Half a second at 22050 Hz adds 22050 data bytes.
    PutLittle(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLittle(out, 16, 4);                                    // size of the fmt chunk
    PutLittle(out, 1, 2);                                     // PCM
    PutLittle(out, 1, 2);                                     // mono
    PutLittle(out, static_cast<uint32_t>(sampleRate), 4);
    PutLittle(out, static_cast<uint32_t>(sampleRate) * 2, 4); // bytes per second
    PutLittle(out, 2, 2);                                     // bytes per frame
    PutLittle(out, 16, 2);                                    // bits per sample
    out += "data";
    PutLittle(out, dataBytes, 4);
    for (uint32_t i = 0; i < samples; ++i) {
        const double value = 0.5 * std::sin(2.0 * M_PI * frequency * i / sampleRate);
        // Going through int16_t and then uint16_t keeps the two's complement pattern of negative
        // samples: -1 is written as FF FF.
        PutLittle(out, static_cast<uint16_t>(static_cast<int16_t>(value * 32767)), 2);
    }
    WriteBytes(path, out);
}

void WriteToneMp3(const std::string& path, double seconds)
{
    const std::string wav = path + ".source.wav";
    WriteToneWav(wav, seconds, 44100);
    const int status = ChildProcess::Run({"lame", "--quiet", "-b", "64", wav, path});
    // Removed before the status is checked, so a failed encoding leaves no source WAV behind.
    std::remove(wav.c_str());
    if (status != 0)
        throw std::runtime_error("lame could not encode " + path + " (is lame installed?)");
}

void WriteOneNoteMidi(const std::string& path)
{
    // 96 ticks a quarter note at the default 120 beats a minute: a quarter note lasts 0.5 s.
    std::string track;
    // The explicit lengths are needed because these events contain zero bytes, at which a plain
    // literal would end. The first byte of each event is its delay in ticks; 0x60 is 96.
    track += std::string("\x00\xC0\x00", 3);     // program change: acoustic grand piano
    track += std::string("\x00\x90\x3C\x64", 4); // note on, middle C, velocity 100
    track += std::string("\x60\x80\x3C\x40", 4); // after 96 ticks, note off
    track += std::string("\x00\xFF\x2F\x00", 4); // end of track

    std::string out = "MThd";
    PutBig(out, 6, 4);
    PutBig(out, 0, 2);  // format 0
    PutBig(out, 1, 2);  // one track
    PutBig(out, 96, 2); // ticks per quarter note
    out += "MTrk";
    PutBig(out, static_cast<uint32_t>(track.size()), 4);
    out += track;
    WriteBytes(path, out);
}

void WriteOnePixelPng(const std::string& path)
{
    static const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x01, 0x03, 0x00, 0x00, 0x00, 0x25, 0xdb, 0x56,
        0xca, 0x00, 0x00, 0x00, 0x03, 0x50, 0x4c, 0x54, 0x45, 0xff, 0x00, 0x00, 0x19, 0xe2, 0x09, 0x37,
        0x00, 0x00, 0x00, 0x0a, 0x49, 0x44, 0x41, 0x54, 0x08, 0xd7, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02,
        0x00, 0x01, 0xe2, 0x21, 0xbc, 0x33, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42,
        0x60, 0x82,
    };
    WriteBytes(path, std::string(reinterpret_cast<const char*>(png), sizeof png));
}

void WriteText(const std::string& path, const std::string& text)
{
    WriteBytes(path, text);
}

std::vector<int16_t> ReadRawSamples(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // An odd last byte is dropped, and a file that cannot be opened gives no samples.
    std::vector<int16_t> samples(bytes.size() / 2);
    // The uint8_t casts prevent sign extension, which would let the low byte spoil the high one:
    // 38 FF gives 0xFF38, which is -200.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i])
                                          | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return samples;
}

} // namespace tavenor::testing
