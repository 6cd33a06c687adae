#pragma once

#include <cstdint>
#include <vector>

#include "platform/vcl/BitBtn.h"
#include "platform/vcl/Graphics.h"
#include "platform/win32ui/WinApi.h"

namespace win32ui {

// Picture `index` of `numGlyphs` pictures laid side by side in a loaded bitmap (the first one by
// default), as a 32-bit top-down bitmap with alpha, the colour of the picture's bottom-left pixel made transparent as the
// designed glyphs expect. Any bitmap the model accepted is decoded by the system (palettes,
// 16-bit, RLE). nullptr when the bitmap is empty or cannot be drawn; the caller owns the result.
HBITMAP GlyphBitmap(const vcl::TBitmap& bitmap, int numGlyphs, int index = 0);

// The standard pictures of the button kinds that have one (a check mark for OK, a cross for
// Abort, a door for Close), drawn at 16 x 16 in the same form; nullptr for a custom button.
HBITMAP StandardGlyph(vcl::TBitBtnKind kind);

// The pixels of a 32-bit bitmap: width, height and BGRA rows from the top.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> bgra;
};
Pixels ReadPixels(HBITMAP bitmap);

} // namespace win32ui
