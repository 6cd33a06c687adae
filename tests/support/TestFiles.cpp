#include "support/TestFiles.h"

#include <cstdint>

namespace tavenor::testing {

namespace {

void Le(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

std::string NamesDatSource()
{
    return TAVENOR_SOURCE_DIR "/data/names.dat";
}

std::string SmallBitmap()
{
    const int side = 16;
    const std::uint32_t rowBytes = side * 3;
    const std::uint32_t pixels = rowBytes * side;
    std::string bmp = "BM";
    Le(bmp, 54 + pixels, 4);
    Le(bmp, 0, 4);
    Le(bmp, 54, 4);
    Le(bmp, 40, 4);
    Le(bmp, side, 4);
    Le(bmp, side, 4);
    Le(bmp, 1, 2);
    Le(bmp, 24, 2);
    Le(bmp, 0, 4);
    Le(bmp, pixels, 4);
    Le(bmp, 2835, 4);
    Le(bmp, 2835, 4);
    Le(bmp, 0, 4);
    Le(bmp, 0, 4);
    for (std::uint32_t i = 0; i < pixels; ++i)
        bmp += static_cast<char>(i % 3 == 2 ? 0xC0 : 0x40);
    return bmp;
}

std::string SmallWave()
{
    const std::uint32_t samples = 800;
    std::string wav = "RIFF";
    Le(wav, 36 + samples * 2, 4);
    wav += "WAVEfmt ";
    Le(wav, 16, 4);
    Le(wav, 1, 2);     // PCM
    Le(wav, 1, 2);     // mono
    Le(wav, 8000, 4);  // sample rate
    Le(wav, 16000, 4); // byte rate
    Le(wav, 2, 2);
    Le(wav, 16, 2);
    wav += "data";
    Le(wav, samples * 2, 4);
    wav.append(samples * 2, '\0');
    return wav;
}

} // namespace tavenor::testing
