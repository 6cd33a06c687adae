#include "platform/qt/QtConvert.h"

#include <QApplication>
#include <QBitmap>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPalette>

#include <algorithm>

namespace qtbackend {

int Utf16Offset(const std::string& utf8, int bytes)
{
    bytes = std::clamp(bytes, 0, static_cast<int>(utf8.size()));
    return static_cast<int>(QString::fromUtf8(utf8.data(), bytes).size());
}

int Utf8Offset(const QString& text, int utf16Units)
{
    utf16Units = std::clamp(utf16Units, 0, static_cast<int>(text.size()));
    return static_cast<int>(text.left(utf16Units).toUtf8().size());
}

QFont MapFont(const vcl::TFont& font)
{
    QString family = ToQString(font.name);
    if (font.name == "MS Sans Serif" || font.name == "Verdana" || font.name.empty())
        family = QStringLiteral("DejaVu Sans");
    QFont mapped(family);
    mapped.setPixelSize(std::max(1, font.height));
    mapped.setBold(font.Bold());
    mapped.setItalic(font.Italic());
    return mapped;
}

QColor MapColour(vcl::TColor colour)
{
    if (!vcl::IsSystemColour(colour)) {
        const auto bits = static_cast<std::uint32_t>(colour);
        return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF), static_cast<int>((bits >> 16) & 0xFF));
    }
    const QPalette palette = QApplication::palette();
    switch (vcl::SystemColourIndex(colour)) {
    case 0: return palette.color(QPalette::Midlight);        // scroll bar
    case 4: return palette.color(QPalette::Window);          // menu
    case 5: return palette.color(QPalette::Base);            // window (the inside of a field)
    case 8: return palette.color(QPalette::WindowText);
    case 13: return palette.color(QPalette::Highlight);
    case 14: return palette.color(QPalette::HighlightedText);
    case 15: return palette.color(QPalette::Button);         // button face
    case 16: return palette.color(QPalette::Dark);           // button shadow
    case 17: return palette.color(QPalette::Disabled, QPalette::Text);
    case 18: return palette.color(QPalette::ButtonText);
    case 20: return palette.color(QPalette::Light);          // button highlight
    case 23: return palette.color(QPalette::ToolTipText);
    case 24: return palette.color(QPalette::ToolTipBase);    // tooltip background
    default: return palette.color(QPalette::Window);
    }
}

QColor MapBackground(vcl::TColor colour)
{
    const QColor shown = MapColour(colour);
    if (!vcl::IsSystemColour(colour) || shown.lightness() >= 128)
        return shown;
    if (colour == vcl::clScrollBar)
        return QColor(200, 200, 200);
    if (colour == vcl::clInfoBk)
        return QColor(255, 255, 225);
    return shown;
}

QColor InkOn(vcl::TColor background, vcl::TColor fontColour)
{
    if (fontColour == vcl::clWindowText && background != vcl::clBtnFace)
        return QColor(0, 0, 0);
    return MapColour(fontColour);
}

QPixmap GlyphPixmap(const vcl::TBitmap& bitmap, int numGlyphs)
{
    if (bitmap.Empty())
        return {};
    const auto& bytes = bitmap.FileBytes();
    // Read as a BMP with Qt's guessing turned off: with a format but guessing on, Qt still asks
    // every image-format plugin whether it reads it, which loads them all into the process.
    QByteArray data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, QByteArrayLiteral("bmp"));
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    const int states = std::max(1, numGlyphs);
    if (states > 1 && image.width() >= states)
        image = image.copy(0, 0, image.width() / states, image.height());
    QPixmap pixmap = QPixmap::fromImage(image);
    const QColor transparent = image.pixelColor(0, image.height() - 1);
    pixmap.setMask(pixmap.createMaskFromColor(transparent, Qt::MaskInColor));
    return pixmap;
}

} // namespace qtbackend
