#pragma once

#include <map>
#include <string>
#include <tuple>

#include "platform/vcl/Graphics.h"
#include "platform/win32ui/WinApi.h"

namespace win32ui {

// The fonts and brushes the windows draw with, made once and kept for the whole run, so that a
// control never holds a font or brush that has gone.
// The designed fonts are matched to what the system has: "MS Sans Serif" is the system's
// "Microsoft Sans Serif" (the bitmap font of that name has no Czech letters in most code pages),
// and a face the system lacks falls back to a sans-serif one that has every Czech letter.
class GdiCache {
public:
    GdiCache();
    ~GdiCache();
    GdiCache(const GdiCache&) = delete;
    GdiCache& operator=(const GdiCache&) = delete;

    // The model's character height in pixels at 96 dots per inch, scaled to `dpi`.
    HFONT Font(const vcl::TFont& font, int dpi);
    // The face the font is drawn with.
    std::wstring FaceOf(const vcl::TFont& font) const;
    HBRUSH Brush(vcl::TColor colour);

private:
    bool HasFace(const std::wstring& face) const;

    std::map<std::tuple<std::wstring, int, unsigned, int>, HFONT> fonts_;
    std::map<COLORREF, HBRUSH> brushes_;
    mutable std::map<std::wstring, bool> faces_;
};

// 0x00BBGGRR as it is; a system colour as the system's current one.
COLORREF ColourRef(vcl::TColor colour);

// A length in the model's pixels (96 dots per inch) at `dpi`.
inline int Scale(int pixels, int dpi) { return MulDiv(pixels, dpi, 96); }

} // namespace win32ui
