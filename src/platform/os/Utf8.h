#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace os {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequences.
bool IsValidUtf8(std::string_view text);

// The length of the valid UTF-8 sequence that starts at text[at], or 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// Whether text holds a C0 or C1 control character or DEL (text must be valid UTF-8).
bool HasControlCharacter(const std::string& text);

// The text as a terminal can show it without obeying it: each C0 control character but newline
// and tab, DEL, and each C1 control character is written as a visible escape ("\e" for ESC,
// "\x07" for the other C0 ones and DEL, "\u009b" for C1), and so is each byte that is not part of
// valid UTF-8 ("\xff"), which a terminal might read as a C1 control of its own. Everything else,
// a backslash too, stays as it is: the result is for people to read, not to be read back.
std::string WithVisibleControls(std::string_view text);

enum class ByteOrder { LittleEndian, BigEndian };

// UTF-16 bytes (no byte-order mark) as UTF-8; std::nullopt for an odd number of bytes or a lone
// surrogate.
std::optional<std::string> Utf16ToUtf8(const std::string& bytes, ByteOrder order);

} // namespace os
