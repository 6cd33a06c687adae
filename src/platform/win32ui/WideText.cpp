#include "platform/win32ui/WideText.h"

#include <algorithm>

#include "platform/win32ui/WinApi.h"

namespace win32ui {

std::wstring Widen(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& utf16)
{
    if (utf16.empty())
        return {};
    const int size = static_cast<int>(utf16.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

int Utf16Offset(const std::string& utf8, int bytes)
{
    bytes = std::clamp(bytes, 0, static_cast<int>(utf8.size()));
    return static_cast<int>(Widen(utf8.substr(0, static_cast<std::size_t>(bytes))).size());
}

int Utf8Offset(const std::wstring& utf16, int units)
{
    units = std::clamp(units, 0, static_cast<int>(utf16.size()));
    return static_cast<int>(Narrow(utf16.substr(0, static_cast<std::size_t>(units))).size());
}

std::wstring CutUtf16(const std::wstring& text, std::size_t units)
{
    if (text.size() <= units)
        return text;
    std::size_t end = units;
    // A high surrogate at the end would lose its low half.
    if (end > 0 && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF)
        --end;
    return text.substr(0, end);
}

} // namespace win32ui
