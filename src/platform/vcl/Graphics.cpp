#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/sysutils/Exceptions.h"

namespace vcl {

namespace {

std::uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

} // namespace

void TBitmap::LoadFromFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw sysutils::EFOpenError("Cannot open file " + path);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw sysutils::EFOpenError("Cannot open file " + path);

    // BITMAPFILEHEADER (14 bytes) + at least a BITMAPINFOHEADER (40 bytes).
    const auto invalid = [] { return sysutils::EInvalidGraphic("Bitmap image is not valid"); };
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        throw invalid();
    const std::uint32_t pixelOffset = Le32(&bytes[10]);
    const std::uint32_t headerSize = Le32(&bytes[14]);
    if (headerSize < 40 || 14 + headerSize > bytes.size())
        throw invalid();
    const auto width = static_cast<std::int32_t>(Le32(&bytes[18]));
    const auto height = static_cast<std::int32_t>(Le32(&bytes[22]));
    const std::uint16_t bitsPerPixel = Le16(&bytes[28]);
    if (width <= 0 || height == 0 || width > 4096 || height > 4096 || height < -4096)
        throw invalid();
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        throw invalid();
    const std::uint64_t rowBytes = ((std::uint64_t(width) * bitsPerPixel + 31) / 32) * 4;
    const std::uint64_t absHeight = height < 0 ? -std::int64_t(height) : height;
    const std::uint32_t compression = Le32(&bytes[30]);
    if (compression == 0 && (pixelOffset > bytes.size() || pixelOffset + rowBytes * absHeight > bytes.size()))
        throw invalid();

    bytes_ = std::move(bytes);
    path_ = path;
    width_ = width;
    height_ = static_cast<int>(absHeight);
}

} // namespace vcl
