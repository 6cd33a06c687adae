#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vcl {

// 0x00BBGGRR for a colour given by its parts, or 0x80000000 + a system colour index.
using TColor = std::int32_t;

inline constexpr TColor SystemColour(int index) { return static_cast<TColor>(0x80000000u | static_cast<std::uint32_t>(index)); }
inline constexpr TColor RGBColour(int r, int g, int b) { return (b << 16) | (g << 8) | r; }

inline constexpr TColor clScrollBar = SystemColour(0);
inline constexpr TColor clWindowText = SystemColour(8);
inline constexpr TColor clBtnFace = SystemColour(15);
inline constexpr TColor clInfoBk = SystemColour(24);
inline constexpr TColor clSkyBlue = RGBColour(166, 202, 240);
inline constexpr TColor clMoneyGreen = RGBColour(192, 220, 192);
inline constexpr TColor clBlack = RGBColour(0, 0, 0);
inline constexpr TColor clNavy = RGBColour(0, 0, 128);
inline constexpr TColor clTeal = RGBColour(0, 128, 128);
inline constexpr TColor clRed = RGBColour(255, 0, 0);

inline bool IsSystemColour(TColor colour) { return (static_cast<std::uint32_t>(colour) & 0x80000000u) != 0; }
inline int SystemColourIndex(TColor colour) { return static_cast<int>(static_cast<std::uint32_t>(colour) & 0xFFu); }

enum class FontStyle : unsigned { Bold = 1, Italic = 2 };

struct TFont {
    std::string name = "MS Sans Serif";
    int height = 11;            // character height in pixels
    unsigned style = 0;         // FontStyle bits
    TColor colour = clWindowText;

    bool Bold() const { return style & static_cast<unsigned>(FontStyle::Bold); }
    bool Italic() const { return style & static_cast<unsigned>(FontStyle::Italic); }
    bool operator==(const TFont&) const = default;
};

// A picture loaded from a BMP file. Loading checks the file is a bitmap we can draw.
class TBitmap {
public:
    // Throws EFOpenError "Cannot open file %s" when the file cannot be read and
    // EInvalidGraphic "Bitmap image is not valid" when it holds no valid bitmap.
    void LoadFromFile(const std::string& path);

    bool Empty() const { return bytes_.empty(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The whole file as loaded, for a backend to decode.
    const std::vector<unsigned char>& FileBytes() const { return bytes_; }
    const std::string& SourcePath() const { return path_; }

private:
    std::vector<unsigned char> bytes_;
    std::string path_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace vcl
