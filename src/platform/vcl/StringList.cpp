#include "platform/vcl/StringList.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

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

std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw sysutils::EFOpenError("Cannot open file " + path);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw sysutils::EFOpenError("Cannot open file " + path);
    if (const auto nul = content.find('\0'); nul != std::string::npos)
        content.resize(nul);
    return content;
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    // Written beside the target and renamed over it, so that a crash or a full disk leaves either
    // the old content or the new one, never a torn file.
    const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw sysutils::EFCreateError("Cannot create file " + path);
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        throw sysutils::EFCreateError("Cannot create file " + path);
    }
}

} // namespace vcl
