#include "ui/ResourceGlyphs.h"

#include <exception>

#include "platform/os/ProgramFolders.h"

namespace tavenor {

vcl::TBitmap ResourceGlyph(const std::string& name)
{
    vcl::TBitmap glyph;
    try {
        glyph.LoadFromFile(os::ProgramFilePath(os::DesignGlyph{name}));
    } catch (const std::exception&) {
        return vcl::TBitmap();
    }
    return glyph;
}

} // namespace tavenor
