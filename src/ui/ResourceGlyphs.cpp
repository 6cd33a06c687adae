#include "ui/ResourceGlyphs.h"

#include <exception>

#include "platform/os/Files.h"
#include "platform/os/ProgramFolders.h"

namespace tavenor {

std::string ResourceGlyphPath(const std::string& name)
{
    // The glyphs travel with names.dat: beside the executable in a portable run, in the shared
    // data folder in an installed one.
    const std::string dataFolder = os::ExtractFileDir(os::ProgramFilePath(os::ProgramFile::NameDays));
    return os::JoinPath(os::JoinPath(dataFolder, "glyphs"), name);
}

vcl::TBitmap ResourceGlyph(const std::string& name)
{
    vcl::TBitmap glyph;
    try {
        glyph.LoadFromFile(ResourceGlyphPath(name));
    } catch (const std::exception&) {
        return vcl::TBitmap();
    }
    return glyph;
}

} // namespace tavenor
