#pragma once

#include <string>

namespace os {

// The program's texts are UTF-8; the Windows calls take and give UTF-16. Text that is not valid
// UTF-8 (or UTF-16) converts to an empty string, which every caller treats as a failure.
std::wstring WideFromUtf8(const std::string& utf8);
std::string Utf8FromWide(const std::wstring& wide);
std::string Utf8FromWide(const wchar_t* wide, std::size_t length);

// A path for a Windows call: UTF-16 with "/" turned into "\".
std::wstring WidePath(const std::string& utf8Path);

// The system's own text for an error code (FormatMessageW, in the user's language), without the
// trailing line end; "chyba <n>" when the system has none.
std::string SystemErrorText(unsigned long code);

} // namespace os
