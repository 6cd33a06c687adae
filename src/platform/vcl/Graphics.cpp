#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <cstring>

#include "platform/os/Files.h"
#include "platform/sysutils/Exceptions.h"

namespace vcl {

namespace {

std::uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// A bitmap of the largest size taken (4096 × 4096 at 32 bits) and its headers.
constexpr std::size_t MaxBitmapBytes = 4096u * 4096u * 4u + 64u * 1024u;

} // namespace

void TBitmap::LoadFromFile(const std::string& path)
{
    // Through the system layer's own reading, which takes a UTF-8 path on every system (a
    // std::ifstream of the text would read it in Windows' ANSI code page).
    const os::StoredFile file = os::ReadStoredFile(path, MaxBitmapBytes);
    if (file.status != os::ReadStatus::Read)
        throw sysutils::EFOpenError("Cannot open file " + path);
    if (file.cut)
        throw sysutils::EInvalidGraphic("Bitmap image is not valid");
    std::vector<unsigned char> bytes(file.bytes.begin(), file.bytes.end());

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
