#include "platform/os/HiveSyntax.h"

#include <cstdio>
#include <vector>

#include "platform/os/Utf8.h"
#include "platform/sysutils/Conversions.h"
#include "platform/sysutils/Encoding.h"

namespace os {

namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00";
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

std::string HexByte(unsigned char byte)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02x", byte);
    return text;
}

std::string Quoted(const std::string& bytes)
{
    std::string out = "\"";
    for (std::size_t at = 0; at < bytes.size();) {
        const char c = bytes[at];
        // Plain char may be signed, and then bytes from 0x80 up would be negative and pass for
        // control characters in the comparisons below.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x" + HexByte(byte);
        } else if (byte >= 0x80) {
            const std::size_t length = Utf8SequenceLength(bytes, at);
            // A byte that starts no UTF-8 sequence is escaped alone, and the scan goes on at the
            // very next byte. A stray E9 is written as the four characters \xe9, which keeps the
            // raw text valid UTF-8, so that QuotedText does not take it for Windows-1250.
            if (length == 0) {
                out += "\\x" + HexByte(byte);
            } else {
                out.append(bytes, at, length);
                at += length;
                continue;
            }
        } else {
            out += c;
        }
        ++at;
    }
    return out + "\"";
}

std::string HexList(const std::vector<unsigned char>& data)
{
    std::string out;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i > 0)
            out += ',';
        out += HexByte(data[i]);
    }
    return out;
}

std::string ValueText(const RegistryValue& value)
{
    const auto& data = value.data;
    // Only a string that ends in a zero byte has the quoted form: the zero is dropped here and
    // ValueLine puts it back. A string without one goes out below as hex with its type number, so
    // that no byte is gained or lost on the way.
    if (value.type == RegSz && !data.empty() && data.back() == 0)
        return Quoted(std::string(data.begin(), data.end() - 1));
    if (value.type == RegDword && data.size() == 4) {
        // The data is little-endian: 2a 00 00 00 gives dword:0000002a. The top byte is made
        // unsigned before the shift, since 0x80 or more shifted by 24 does not fit a signed int.
        const unsigned number = data[0] | data[1] << 8 | data[2] << 16 | static_cast<unsigned>(data[3]) << 24;
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", number);
        return text;
    }
    if (value.type == RegBinary)
        return "hex:" + HexList(data);
    // Other types, and a dword whose data is not four bytes long, keep their type number in hex.
    // The longest prefix, "hex(ffffffff):", takes 14 characters and fits the buffer.
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
    return prefix + HexList(data);
}

// Calls each(line, offset) for every line of text, in order: the line without its line end (LF,
// or CR LF) and where it starts in text. The last line may lack its line end. The reader and the
// in-place writer both go through here, so that the places the writer finds are the reader's.
// each returns false to stop.
template <class Each>
void ForEachLine(std::string_view text, Each each)
{
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!each(line, start))
            return;
        start = end + 1;
    }
}

// Reads a hive line by line; every method returns false on the first damage it meets.
class Parser {
public:
    // The lines are views into text, which must outlive the parser: a large hive is not copied.
    explicit Parser(std::string_view text)
    {
        ForEachLine(text, [&](std::string_view line, std::size_t) {
            lines_.push_back(line);
            if (!line.empty() && line[0] == '[')
                ++keyLines_;
            return true;
        });
    }

    bool Parse(Hive& hive)
    {
        if (lines_.empty())
            return false;
        std::string_view first = lines_[0];
        if (first.rfind(kByteOrderMark, 0) == 0)
            first.remove_prefix(3);
        if (first != kHeader)
            return false;
        hive.ReserveKeys(keyLines_);
        std::optional<std::size_t> currentKey;
        // The position is a member because HexBytes moves it over the continuation lines of a
        // list; the step here then goes on to the line after the list.
        for (line_ = 1; line_ < lines_.size(); ++line_) {
            const std::string_view text = lines_[line_];
            // The search for a non-blank character comes first, as it also catches an empty line,
            // which has no text[0] to look at.
            if (text.find_first_not_of(" \t") == std::string_view::npos || text[0] == ';')
                continue;
            if (text[0] == '[') {
                if (text.size() < 2 || text.back() != ']')
                    return false;
                std::string path(text.substr(1, text.size() - 2));
                // The conversion has to come before the check, since IsValidKeyPath refuses a path
                // that is not UTF-8.
                if (!IsValidUtf8(path))
                    path = sysutils::Windows1250ToUtf8(path); // an older export's user name
                if (!IsValidKeyPath(path))
                    return false;
                // A key given a second time gets the place of the first, so the values of both
                // sections end up in one key, and a later value replaces an earlier one of the
                // same name.
                currentKey = hive.KeyPlace(path);
                continue;
            }
            if (!currentKey)
                return false;
            std::string name;
            RegistryValue value;
            if (!ValueLine(text, name, value))
                return false;
            hive.SetValueAt(*currentKey, name, std::move(value));
        }
        return true;
    }

private:
    bool ValueLine(std::string_view text, std::string& name, RegistryValue& value)
    {
        std::size_t at = 0;
        // The name stays empty for "@", the key's default value; FormatHive writes an empty name
        // as "@" again.
        if (text[0] == '@') {
            at = 1;
        } else if (!QuotedText(text, at, name)) {
            return false;
        }
        if (at >= text.size() || text[at] != '=')
            return false;
        ++at;
        const std::string_view rest = text.substr(at);
        if (rest.rfind('"', 0) == 0) {
            std::string content;
            std::size_t inner = 0;
            // The closing quote must be the last character of the line; even a space after it
            // counts as damage.
            if (!QuotedText(rest, inner, content) || inner != rest.size())
                return false;
            value.type = RegSz;
            value.data.reserve(content.size() + 1);
            value.data.assign(content.begin(), content.end());
            value.data.push_back(0);
            return true;
        }
        if (rest.rfind("dword:", 0) == 0) {
            const std::string_view digits = rest.substr(6);
            // Exactly eight digits are taken, so the number always fills 32 bits without overflow.
            // The bytes are then stored lowest first: 0000002a becomes 2a 00 00 00.
            if (digits.size() != 8)
                return false;
            unsigned number = 0;
            for (const char c : digits) {
                const int digit = sysutils::HexDigitValue(c);
                if (digit < 0)
                    return false;
                number = number << 4 | static_cast<unsigned>(digit);
            }
            value.type = RegDword;
            value.data = {static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8),
                          static_cast<unsigned char>(number >> 16), static_cast<unsigned char>(number >> 24)};
            return true;
        }
        if (rest.rfind("hex:", 0) == 0) {
            value.type = RegBinary;
            return HexBytes(rest.substr(4), value.data);
        }
        if (rest.rfind("hex(", 0) == 0) {
            const std::size_t close = rest.find("):", 4);
            // One to eight digits may stand between the brackets, which start at place 4. In
            // "hex(2):41,00" the bracket closes at 5, the type is 2 and the list starts at 7.
            if (close == std::string::npos || close == 4 || close > 12)
                return false;
            unsigned type = 0;
            for (std::size_t i = 4; i < close; ++i) {
                const int digit = sysutils::HexDigitValue(rest[i]);
                if (digit < 0)
                    return false;
                type = type << 4 | static_cast<unsigned>(digit);
            }
            value.type = type;
            return HexBytes(rest.substr(close + 2), value.data);
        }
        return false;
    }

public:
    // The end of the quoted text that starts at text[at] (the closing quote's place), or npos.
    static std::size_t ClosingQuote(std::string_view text, std::size_t at)
    {
        for (++at; at < text.size(); ++at) {
            if (text[at] == '"')
                return at;
            // The character after a backslash is passed over, so an escaped quote does not end the
            // text: for "a\"b" with its outer quotes the answer is 5, not 3.
            if (text[at] == '\\')
                ++at;
        }
        return std::string_view::npos;
    }

    // A quoted text starting at text[at]; at ends just past the closing quote. A text whose own
    // bytes are not UTF-8 was written in Windows-1250, as the program's older exports and its
    // texts were: its characters are read as such. Bytes given as \xHH escapes are kept as they
    // are either way.
    static bool QuotedText(std::string_view text, std::size_t& at, std::string& out)
    {
        if (at >= text.size() || text[at] != '"')
            return false;
        const std::size_t close = ClosingQuote(text, at);
        // The encoding is settled for the whole text before any of it is decoded. Escapes are
        // plain ASCII here and do not sway the choice: a raw E9 byte makes the text Windows-1250
        // and is read as é, two bytes in UTF-8, while the escape \xe9 gives the single byte E9.
        const bool windows1250 =
            close != std::string_view::npos && !IsValidUtf8(text.substr(at + 1, close - at - 1));
        for (++at; at < text.size(); ++at) {
            const char c = text[at];
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"') {
                ++at;
                return true;
            }
            // Quoted escapes control characters, so a raw one, a tab included, is damage. On any
            // failure the output may already hold part of the text, and callers must not use it.
            if (byte < 0x20 || byte == 0x7F)
                return false;
            if (c != '\\') {
                // The run of plain characters up to the next quote, escape or control character
                // goes over at once.
                std::size_t end = at + 1;
                while (end < text.size() && text[end] != '"' && text[end] != '\\' &&
                       static_cast<unsigned char>(text[end]) >= 0x20 && text[end] != '\x7F')
                    ++end;
                if (windows1250)
                    out += sysutils::Windows1250ToUtf8(std::string(text.substr(at, end - at)));
                else
                    out.append(text, at, end - at);
                // One short of the run's end, because the loop's own step moves on to the
                // character that ended it.
                at = end - 1;
                continue;
            }
            if (++at >= text.size())
                return false;
            switch (text[at]) {
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': {
                // Both digits must lie within the text before they are read; moving on by two then
                // leaves the position on the second digit, for the loop to step past.
                if (at + 2 >= text.size())
                    return false;
                const int high = sysutils::HexDigitValue(text[at + 1]);
                const int low = sysutils::HexDigitValue(text[at + 2]);
                if (high < 0 || low < 0)
                    return false;
                out += static_cast<char>(high << 4 | low);
                at += 2;
                break;
            }
            default: return false;
            }
        }
        return false; // no closing quote
    }

private:
    // "HH,HH,...", where ",\" at the end of a line continues the list on the next one.
    bool HexBytes(std::string_view text, std::vector<unsigned char>& data)
    {
        std::size_t at = 0;
        // An empty list is a value with no data, which HexList writes as nothing after the colon.
        if (text.empty())
            return true;
        for (;;) {
            if (at + 2 > text.size())
                return false;
            const int high = sysutils::HexDigitValue(text[at]);
            const int low = sysutils::HexDigitValue(text[at + 1]);
            if (high < 0 || low < 0)
                return false;
            data.push_back(static_cast<unsigned char>(high << 4 | low));
            at += 2;
            if (at == text.size())
                return true;
            if (text[at] != ',')
                return false;
            ++at;
            // After a comma there must be another byte or a lone backslash that ends the line; a
            // comma at the very end fails the length check on the next round.
            if (text.substr(at) == "\\") {
                if (++line_ >= lines_.size())
                    return false;
                const std::string_view next = lines_[line_];
                const std::size_t indent = next.find_first_not_of(" \t");
                if (indent == std::string::npos)
                    return false;
                // The indent goes and the list carries on from the new line's start: "hex:01,\"
                // followed by "  02" gives the bytes 01 02. A blank line or the end of the file
                // here is damage.
                text = next.substr(indent);
                at = 0;
            }
        }
    }

    std::vector<std::string_view> lines_;
    std::size_t keyLines_ = 0;
    std::size_t line_ = 0;
};

} // namespace

std::string FormatValueText(const RegistryValue& value)
{
    return ValueText(value);
}

std::optional<std::vector<TextPlace>> FindValueTexts(std::string_view text, const std::string& path,
                                                      const std::string& name)
{
    if (text.rfind("\xFF\xFE", 0) == 0 || text.rfind("\xFE\xFF", 0) == 0)
        return std::nullopt;
    std::vector<TextPlace> places;
    bool inKey = false;
    bool told = true;
    ForEachLine(text, [&](std::string_view line, std::size_t lineStart) {
        if (line.empty() || line[0] == ';')
            return true;
        if (line[0] == '[') {
            std::string key(line.substr(1, line.size() >= 2 ? line.size() - 2 : 0));
            if (!IsValidUtf8(key))
                key = sysutils::Windows1250ToUtf8(key);
            inKey = line.back() == ']' && SameRegistryName(key, path);
            return true;
        }
        if (!inKey)
            return true;
        std::string valueName;
        std::size_t at = 0;
        if (line[0] == '@')
            at = 1;
        else if (!Parser::QuotedText(line, at, valueName))
            return true;
        if (at >= line.size() || line[at] != '=' || !SameRegistryName(valueName, name))
            return true;
        ++at;
        if (line.back() == '\\') {
            told = false; // a list continued on the next line
            return false;
        }
        places.push_back(TextPlace{lineStart + at, line.size() - at});
        return true;
    });
    if (!told)
        return std::nullopt;
    return places;
}

bool IsValidKeyPath(const std::string& path)
{
    // The root's name in any case, as every name of the registry ("hkey_local_machine" from a
    // hand-edited file is HKEY_LOCAL_MACHINE).
    if (!SameRegistryName(std::string_view(path).substr(0, 5), "HKEY_") || !IsValidUtf8(path) ||
        HasControlCharacter(path))
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('\\', start);
        if (end == start)
            return false;
        if (end == std::string::npos)
            return start < path.size();
        start = end + 1;
    }
}

std::string FormatHive(const Hive& hive)
{
    std::string out = std::string(kHeader) + "\n";
    for (const Hive::Key& key : hive.Keys()) {
        out += "\n[" + key.path + "]\n";
        // A list is never broken over several lines, so FindValueTexts can find any value written
        // here as one piece.
        for (const auto& [name, value] : key.values)
            out += (name.empty() ? std::string("@") : Quoted(name)) + "=" + ValueText(value) + "\n";
    }
    return out;
}

std::optional<Hive> ParseHive(const std::string& bytes)
{
    // The system's registry editor exports UTF-16 with a byte-order mark: the same text.
    std::optional<std::string> decoded;
    if (bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0) {
        decoded = Utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFF' ? ByteOrder::LittleEndian : ByteOrder::BigEndian);
        if (!decoded)
            return std::nullopt;
    }
    // The parser keeps views into this text, so the decoded string is declared outside the block
    // above and lives until the parse is done.
    const std::string& text = decoded ? *decoded : bytes;
    Hive hive;
    if (text.empty())
        return hive; // a file made empty (by an editor, a link to a fresh file) holds no keys
    Parser parser(text);
    if (!parser.Parse(hive))
        return std::nullopt;
    return hive;
}

} // namespace os
