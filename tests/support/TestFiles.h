#pragma once

#include <string>

namespace tavenor::testing {

// The project's names.dat, as the build tree has it.
std::string NamesDatSource();
// A valid 16×16 24-bit BMP file.
std::string SmallBitmap();
// A valid, very short WAV file (RIFF header and a few silent samples).
std::string SmallWave();

} // namespace tavenor::testing
