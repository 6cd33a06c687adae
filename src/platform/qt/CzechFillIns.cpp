/*
 * Supplies Czech texts for one Qt context from a small fixed table, matching the whole English
 * source text.
 */
#include "platform/qt/CzechFillIns.h"

#include <cstring>

namespace qtbackend {

QString CzechFillIns::translate(const char* context, const char* sourceText, const char*, int) const
{
    if (!context || !sourceText || std::strcmp(context, "QAbstractFileIconProvider") != 0)
        return QString();
    struct Text {
        const char* english;
        const char* czech;
    };
    static constexpr Text texts[] = {
        {"Folder", "Složka"},
        {"Drive", "Disk"},
        {"File", "Soubor"},
        {"%1 File", "Soubor %1"},
    };
    for (const Text& text : texts)
        if (std::strcmp(sourceText, text.english) == 0)
            return QString::fromUtf8(text.czech);
    // A null string means no translation here, so Qt goes on to the other installed translators.
    return QString();
}

} // namespace qtbackend
