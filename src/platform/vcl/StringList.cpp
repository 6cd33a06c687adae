#include "platform/vcl/StringList.h"

#include "platform/os/Files.h"
#include "platform/sysutils/Encoding.h"
#include "platform/sysutils/Exceptions.h"

namespace vcl {

const std::string& TStringList::Strings(int index) const
{
    if (index < 0 || index >= Count())
        throw sysutils::EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<std::size_t>(index)];
}

std::string TStringList::Text() const
{
    std::string text;
    for (const std::string& item : items_)
        text += item + "\r\n";
    return text;
}

void TStringList::SetText(const std::string& text)
{
    items_ = SplitLines(text);
}

void TStringList::LoadFromFile(const std::string& path, TextEncoding encoding)
{
    std::string text = ReadTextFile(path);
    if (encoding == TextEncoding::Windows1250)
        text = sysutils::Windows1250ToUtf8(text);
    SetText(text);
}

void TStringList::SaveToFile(const std::string& path) const
{
    WriteTextFile(path, Text());
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    bool open = false; // characters seen since the last line end
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0')
            break;
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(line);
    return lines;
}

std::string ReadTextFile(const std::string& path, std::size_t limit, bool* cut)
{
    os::StoredFile file = os::ReadStoredFile(path, limit);
    if (file.status != os::ReadStatus::Read)
        throw sysutils::EFOpenError("Cannot open file " + path);
    if (cut != nullptr)
        *cut = file.cut;
    if (const auto nul = file.bytes.find('\0'); nul != std::string::npos)
        file.bytes.resize(nul);
    return std::move(file.bytes);
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    if (!os::SaveStoredFile(path, text, os::SaveKind::UserFile))
        throw sysutils::EFCreateError("Cannot create file " + path);
}

} // namespace vcl
