#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

#include <string>

#include "platform/vcl/Graphics.h"

namespace qtbackend {

// The small translations between the model's values and Qt's: UTF-8 texts, fonts, colours and
// pictures. None of them keeps state.

inline QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
inline std::string ToStdString(const QString& text) { return text.toUtf8().toStdString(); }

// The length in UTF-16 units of the first `bytes` bytes of a UTF-8 text, and back: the model
// counts its caret in bytes, Qt in UTF-16 units.
int Utf16Offset(const std::string& utf8, int bytes);
int Utf8Offset(const QString& text, int utf16Units);

// The designed fonts are not on a Linux desktop; "MS Sans Serif" and "Verdana" become
// DejaVu Sans, which has every Czech letter. The height is the character height in pixels.
QFont MapFont(const vcl::TFont& font);

// 0x00BBGGRR as it is; a system colour from the application's palette.
QColor MapColour(vcl::TColor colour);

// The picture of a glyph: the first of `numGlyphs` states laid side by side, with the colour of
// its bottom-left pixel made transparent as the designed glyphs expect. Null when the bitmap is
// empty or cannot be decoded.
QPixmap GlyphPixmap(const vcl::TBitmap& bitmap, int numGlyphs);

} // namespace qtbackend
