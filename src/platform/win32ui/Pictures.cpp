#include "platform/win32ui/Pictures.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace win32ui {

namespace {

// A 32-bit top-down section and its pixels.
HBITMAP MakeSection(int width, int height, std::uint32_t** bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    *bits = static_cast<std::uint32_t*>(pixels);
    return section;
}

// Turns the key colour into transparency and makes every other pixel opaque. Alpha is 0 or 255,
// so the result reads the same premultiplied or not.
void KeyOut(std::uint32_t* bits, int width, int height, std::uint32_t key)
{
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t colour = bits[i] & 0x00FFFFFFu;
        bits[i] = colour == key ? 0u : (colour | 0xFF000000u);
    }
}

} // namespace

HBITMAP GlyphBitmap(const vcl::TBitmap& bitmap, int numGlyphs, int index)
{
    if (bitmap.Empty())
        return nullptr;
    const auto& file = bitmap.FileBytes();
    // The model checked the file header, the info header and the pixel data's extent.
    const auto* header = reinterpret_cast<const BITMAPFILEHEADER*>(file.data());
    const auto* info = reinterpret_cast<const BITMAPINFO*>(file.data() + sizeof(BITMAPFILEHEADER));
    const unsigned char* pixelData = file.data() + header->bfOffBits;
    const int states = std::max(1, numGlyphs);
    const int fullWidth = bitmap.Width();
    const int width = states > 1 && fullWidth >= states ? fullWidth / states : fullWidth;
    const int height = bitmap.Height();
    const int left = std::clamp(index, 0, states - 1) * width;

    std::uint32_t* bits = nullptr;
    HBITMAP section = MakeSection(width, height, &bits);
    if (!section)
        return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    // The source's own orientation is the system's business: draw the picture's part into ours.
    const int drawn = StretchDIBits(dc, 0, 0, width, height, left, 0, width, height, pixelData, info, DIB_RGB_COLORS, SRCCOPY);
    GdiFlush();
    SelectObject(dc, old);
    DeleteDC(dc);
    if (drawn <= 0) { // 0 lines drawn, or GDI_ERROR
        DeleteObject(section);
        return nullptr;
    }
    const std::uint32_t key = bits[static_cast<std::size_t>(height - 1) * static_cast<std::size_t>(width)] & 0x00FFFFFFu;
    KeyOut(bits, width, height, key);
    return section;
}

HBITMAP StandardGlyph(vcl::TBitBtnKind kind)
{
    if (kind == vcl::TBitBtnKind::bkCustom)
        return nullptr;
    constexpr int size = 16;
    constexpr COLORREF keyColour = RGB(255, 0, 255);
    std::uint32_t* bits = nullptr;
    HBITMAP section = MakeSection(size, size, &bits);
    if (!section)
        return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, section);
    HBRUSH key = CreateSolidBrush(keyColour);
    const RECT all{0, 0, size, size};
    FillRect(dc, &all, key);
    DeleteObject(key);

    COLORREF ink = RGB(0, 128, 0);
    if (kind == vcl::TBitBtnKind::bkAbort)
        ink = RGB(200, 0, 0);
    else if (kind == vcl::TBitBtnKind::bkClose)
        ink = RGB(0, 0, 128);
    HPEN pen = CreatePen(PS_SOLID, 2, ink);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    if (kind == vcl::TBitBtnKind::bkOK) {
        const POINT check[] = {{2, 8}, {6, 12}, {14, 3}};
        Polyline(dc, check, 3);
    } else if (kind == vcl::TBitBtnKind::bkAbort) {
        MoveToEx(dc, 3, 3, nullptr);
        LineTo(dc, 13, 13);
        MoveToEx(dc, 13, 3, nullptr);
        LineTo(dc, 3, 13);
    } else {
        // A door standing open in its frame.
        const POINT frame[] = {{4, 14}, {4, 2}, {12, 2}, {12, 14}};
        Polyline(dc, frame, 4);
        HBRUSH wood = CreateSolidBrush(RGB(160, 110, 40));
        const POINT door[] = {{5, 3}, {9, 5}, {9, 15}, {5, 13}};
        HGDIOBJ oldBrush = SelectObject(dc, wood);
        Polygon(dc, door, 4);
        SelectObject(dc, oldBrush);
        DeleteObject(wood);
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    GdiFlush();
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    // GDI draws BGR; the key reads back as 0x00FF00FF.
    KeyOut(bits, size, size, 0x00FF00FFu);
    return section;
}

Pixels ReadPixels(HBITMAP bitmap)
{
    Pixels result;
    BITMAP description{};
    if (!bitmap || !GetObjectW(bitmap, sizeof description, &description))
        return result;
    result.width = description.bmWidth;
    result.height = description.bmHeight;
    result.bgra.resize(static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = result.width;
    info.bmiHeader.biHeight = -result.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, bitmap, 0, static_cast<UINT>(result.height), result.bgra.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    return result;
}

} // namespace win32ui
