#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/Hive.h"

namespace os {

// The text form of a hive: the .reg syntax in UTF-8, LF line ends (CR LF is read too).
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Orvelin\Tavenor\alice]
//   "Alarm"=dword:00000001
//   "Kdy"=hex:00,00,00,00,80,0e,e6,40
//   "Zprava"="line one\nline \"two\" with a \\ backslash"
//   "Other"=hex(7):61,00,00,00
//
// A quoted text stands for a REG_SZ whose bytes are the text followed by one NUL. Inside quotes
// (names and texts alike) a backslash starts one of exactly these escapes: \\ \" \n \r \t, or
// \xHH for any other byte below 0x20, DEL, or a byte that is not part of valid UTF-8; every other
// character stands for itself. So any byte string survives, and the file stays valid UTF-8.
// A REG_SZ that does not end in NUL is kept as hex(1):, a REG_DWORD of other than four bytes as
// hex(4):, REG_EXPAND_SZ and every other type N as hex(N): with N in hexadecimal. The default
// value (empty name) is written @. Long hex lists may be continued on the next line after ",\".
// Comment lines (";") and blank lines are read and dropped.
std::string FormatHive(const Hive& hive);

// The hive of a text in UTF-8, or in UTF-16 with its byte-order mark; the last line may lack its
// line end. An empty text is an empty hive. A key path or quoted text that is not valid UTF-8 is
// read as Windows-1250 (an older export), so the next FormatHive writes it in UTF-8; the rest of
// the hive is read as it is. std::nullopt when the text is damaged in any way: UTF-16 that is not
// valid, no header line, a line that is not a key, a value, a comment or blank, a value before
// any key, an unknown escape, a value cut short of its syntax, or anything after a value.
std::optional<Hive> ParseHive(const std::string& text);

// The text a value is written with after its "=" ("dword:00000001", "hex:00,01", a quoted text).
std::string FormatValueText(const RegistryValue& value);

// Where, in a hive's text, a value's text stands (after its "=", to the end of its line).
struct TextPlace {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// Every place where the text gives the value `name` of the key at `path` (names compare as the
// registry compares them; a key may be given more than once). std::nullopt when the places cannot
// be told: the text is in UTF-16, or one of the value's texts runs on to the next line.
std::optional<std::vector<TextPlace>> FindValueTexts(std::string_view text, const std::string& path,
                                                      const std::string& name);

// A key path the hive can hold: components split by "\", none empty, the first a root
// ("HKEY_...", in any case), no control characters, valid UTF-8.
bool IsValidKeyPath(const std::string& path);

} // namespace os
