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

// A window's background: as MapColour, except that the two system colours the colour list offers
// besides the button face (the scroll bar's and the tooltip's) keep their classic light values
// where the desktop's palette makes them dark, so that the dark text on them stays readable.
QColor MapBackground(vcl::TColor colour);

// The colour of a text drawn straight on a background (a label's, a check box's, a group's
// title): the font's colour, except that the default text colour on any background but the
// button face, which follows the palette, is the classic dark one, readable on the light
// colours of the list under a dark desktop palette too.
QColor InkOn(vcl::TColor background, vcl::TColor fontColour);

// The picture of a glyph: the first of `numGlyphs` states laid side by side, with the colour of
// its bottom-left pixel made transparent as the designed glyphs expect. Null when the bitmap is
// empty or cannot be decoded.
QPixmap GlyphPixmap(const vcl::TBitmap& bitmap, int numGlyphs);

} // namespace qtbackend
