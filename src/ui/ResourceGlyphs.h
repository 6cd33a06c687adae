#pragma once

#include <string>

#include "platform/vcl/Graphics.h"

namespace tavenor {

// The pictures the windows were made with: the glyphs of the tray menu's items and of the main
// window's buttons. They lie in the glyphs/ folder of the program's read-only data (beside
// names.dat). Unlike the two glyphs of the tray menu's first item, which are loaded as the user
// works and whose failures are reported, these belong to the design: a missing or damaged one
// leaves its control without a picture and is never reported, so the start cannot fail for it.
vcl::TBitmap ResourceGlyph(const std::string& name);

} // namespace tavenor
