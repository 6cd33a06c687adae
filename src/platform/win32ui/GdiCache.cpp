#include "platform/win32ui/GdiCache.h"

#include <algorithm>

#include "platform/win32ui/WideText.h"

namespace win32ui {

namespace {

int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

} // namespace

COLORREF ColourRef(vcl::TColor colour)
{
    if (vcl::IsSystemColour(colour))
        return GetSysColor(vcl::SystemColourIndex(colour));
    return static_cast<COLORREF>(colour) & 0x00FFFFFFu;
}

GdiCache::GdiCache() = default;

GdiCache::~GdiCache()
{
    for (auto& [key, font] : fonts_)
        DeleteObject(font);
    for (auto& [key, brush] : brushes_)
        DeleteObject(brush);
}

bool GdiCache::HasFace(const std::wstring& face) const
{
    const auto known = faces_.find(face);
    if (known != faces_.end())
        return known->second;
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    faces_[face] = found;
    return found;
}

std::wstring GdiCache::FaceOf(const vcl::TFont& font) const
{
    std::wstring face = Widen(font.name);
    if (font.name.empty() || font.name == "MS Sans Serif")
        face = L"Microsoft Sans Serif";
    if (HasFace(face))
        return face;
    for (const wchar_t* fallback : {L"Tahoma", L"Segoe UI", L"DejaVu Sans", L"Arial"})
        if (HasFace(fallback))
            return fallback;
    return face;
}

HFONT GdiCache::Font(const vcl::TFont& font, int dpi)
{
    const std::wstring face = FaceOf(font);
    const auto key = std::make_tuple(face, font.height, font.style, dpi);
    if (const auto found = fonts_.find(key); found != fonts_.end())
        return found->second;
    LOGFONTW description{};
    // A negative height is the character height, without the internal leading.
    description.lfHeight = -Scale(std::max(1, font.height), dpi);
    description.lfWeight = font.Bold() ? FW_BOLD : FW_NORMAL;
    description.lfItalic = font.Italic() ? TRUE : FALSE;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfOutPrecision = OUT_TT_PRECIS;
    description.lfQuality = DEFAULT_QUALITY;
    face.copy(description.lfFaceName, LF_FACESIZE - 1);
    HFONT made = CreateFontIndirectW(&description);
    fonts_[key] = made;
    return made;
}

HBRUSH GdiCache::Brush(vcl::TColor colour)
{
    if (vcl::IsSystemColour(colour))
        return GetSysColorBrush(vcl::SystemColourIndex(colour));
    const COLORREF ref = ColourRef(colour);
    if (const auto found = brushes_.find(ref); found != brushes_.end())
        return found->second;
    HBRUSH made = CreateSolidBrush(ref);
    brushes_[ref] = made;
    return made;
}

} // namespace win32ui
