#pragma once

#include <string>

namespace win32ui {

// The program speaks UTF-8; every Windows call takes UTF-16. Invalid UTF-8 becomes U+FFFD rather
// than being dropped, so a damaged text still shows what it can.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);

// The length in UTF-16 units of the first `bytes` bytes of a UTF-8 text, and back: the model
// counts its caret in bytes, the Windows controls in UTF-16 units.
int Utf16Offset(const std::string& utf8, int bytes);
int Utf8Offset(const std::wstring& utf16, int units);

// At most `units` UTF-16 units of a text, never ending between the two halves of a character.
std::wstring CutUtf16(const std::wstring& text, std::size_t units);

} // namespace win32ui
