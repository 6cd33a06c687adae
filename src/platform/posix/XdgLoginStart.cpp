#include "platform/posix/XdgLoginStart.h"

#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/os/Files.h"
#include "platform/os/ProgramFolders.h"
#include "platform/os/System.h"
#include "platform/posix/XdgFolders.h"

namespace os {

namespace {

constexpr const char* EntryName = "cz.orvelin.Tavenor.desktop";
// An entry is small; anything bigger is not the program's own.
constexpr std::size_t EntryLimit = 64 * 1024;

// A string value of a desktop entry: a backslash is written as two.
std::string StringValue(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// The executable as the one argument of Exec: in double quotes, with ", `, $ and \ escaped by a
// backslash, and % doubled so that it is no field code; then escaped once more as a string value.
std::string ExecValue(const std::string& executable)
{
    std::string quoted = "\"";
    for (const char c : executable) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return StringValue(quoted);
}

bool HasOwnMark(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == OwnEntryMark)
            return true;
    }
    return false;
}

} // namespace

XdgLoginStart::XdgLoginStart(std::string executable, std::string autostartFolder)
    : executable_(executable.empty() ? SystemExecutablePath() : std::move(executable)),
      folder_(std::move(autostartFolder))
{
    if (folder_.empty()) {
        const std::string home = XdgConfigHome();
        if (!home.empty())
            folder_ = JoinPath(home, "autostart");
    }
}

std::string XdgLoginStart::EntryPath() const
{
    return folder_.empty() ? std::string() : JoinPath(folder_, EntryName);
}

std::string XdgLoginStart::EntryText() const
{
    // A value cannot hold a line end, and a relative path would not find the program at login.
    if (executable_.empty() || executable_.front() != '/' || executable_.find_first_of("\r\n") != std::string::npos)
        return std::string();
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tavenor\n"
           "Comment=Spustí Tavenor po přihlášení, protože čeká uložený alarm. Tavenor tento soubor smaže, "
           "až žádný alarm čekat nebude.\n"
           "Exec=" + ExecValue(executable_) + "\n"
           "TryExec=" + StringValue(executable_) + "\n"
           "Icon=cz.orvelin.Tavenor\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n"
           + std::string(OwnEntryMark) + "\n";
}

void XdgLoginStart::Enable()
{
    const std::string path = EntryPath();
    const std::string text = EntryText();
    if (path.empty() || text.empty())
        return;
    const StoredFile present = ReadStoredFile(path, EntryLimit);
    switch (present.status) {
    case ReadStatus::Read:
        if (!HasOwnMark(present.bytes) || present.cut)
            return; // the user's own entry
        if (present.bytes == text)
            return;
        break;
    case ReadStatus::Missing:
        break;
    default:
        return; // something that is not an entry the program may replace
    }
    if (!MakeFolders(folder_))
        return;
    SaveStoredFile(path, text, SaveKind::UserFile);
}

void XdgLoginStart::Disable()
{
    const std::string path = EntryPath();
    if (path.empty())
        return;
    const StoredFile present = ReadStoredFile(path, EntryLimit);
    if (present.status != ReadStatus::Read || present.cut || !HasOwnMark(present.bytes))
        return;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace os
