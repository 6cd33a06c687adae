#include "platform/posix/XdgLoginStart.h"

#include <cstdio>
#include <optional>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/os/Files.h"
#include "platform/os/ProgramFolders.h"
#include "platform/os/System.h"
#include "platform/os/Utf8.h"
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

// Whether the executable's path can be written into Exec so that a desktop reads the same path
// back and finds the program. A "%" would have to be doubled, and GLib (gnome-session, Xfce)
// looks for the doubled path's file and drops the entry; a control character cannot be written
// as it is (desktop-file-validate calls a tab an error); a key file is UTF-8.
bool FitsAnEntry(const std::string& executable)
{
    return !executable.empty() && executable.front() == '/' && IsValidUtf8(executable) &&
           !HasControlCharacter(executable) && executable.find_first_of("%\t") == std::string::npos;
}

// The executable as the first argument of Exec: in double quotes, with ", `, $ and \ escaped by
// a backslash; then escaped once more as a string value.
std::string ExecValue(const std::string& executable)
{
    std::string quoted = "\"";
    for (const char c : executable) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return StringValue(quoted);
}

// The value of `key` in the entry's lines ("Key=value", blanks around "=" allowed), or nothing.
std::optional<std::string> KeyValue(const std::string& text, const std::string& key)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string name = line.substr(0, equals);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.pop_back();
        if (name != key)
            continue;
        std::string value = line.substr(equals + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.erase(value.begin());
        return value;
    }
    return std::nullopt;
}

// The user turned the program's own entry off (Xfce's "Automatické spuštění aplikací" writes
// Hidden=true, GNOME's tools X-GNOME-Autostart-enabled=false): that is the user's decision.
bool TurnedOffByUser(const std::string& text)
{
    return KeyValue(text, "Hidden") == "true" || KeyValue(text, "X-GNOME-Autostart-enabled") == "false";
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
    // A relative path would not find the program at login.
    if (!FitsAnEntry(executable_))
        return std::string();
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tavenor\n"
           "Comment=Spustí Tavenor po přihlášení, protože čeká uložený alarm. Tavenor tento soubor smaže, "
           "až žádný alarm čekat nebude.\n"
           "Exec=" + ExecValue(executable_) + " " + InTrayArgument + "\n"
           "TryExec=" + StringValue(executable_) + "\n"
           "Icon=cz.orvelin.Tavenor\n"
           "Terminal=false\n"
           "StartupWMClass=" + WindowClass + "\n"
           "X-GNOME-Autostart-enabled=true\n"
           + std::string(OwnEntryMark) + "\n";
}

std::string XdgLoginStart::Refusal() const
{
    if (!FitsAnEntry(executable_))
        return "cestu k programu nelze zapsat do položky automatického spuštění tak, aby ji desktop spustil "
               "(obsahuje znak %, tabulátor nebo jiný řídicí znak)";
    const std::string path = EntryPath();
    if (path.empty())
        return std::string();
    const StoredFile present = ReadStoredFile(path, EntryLimit);
    if (present.status == ReadStatus::Read && !present.cut && HasOwnMark(present.bytes) && TurnedOffByUser(present.bytes))
        return "automatické spuštění Tavenoru po přihlášení je vypnuté (" + path + ")";
    return std::string();
}

void XdgLoginStart::Enable()
{
    const std::string path = EntryPath();
    if (path.empty())
        return;
    const std::string text = EntryText();
    if (text.empty()) {
        // Said once in a run: an entry that no desktop would run is not written.
        if (!refusalSaid_)
            std::fprintf(stderr, "Tavenor: alarm se po restartu počítače neobnoví: %s.\n", Refusal().c_str());
        refusalSaid_ = true;
        return;
    }
    const StoredFile present = ReadStoredFile(path, EntryLimit);
    switch (present.status) {
    case ReadStatus::Read:
        if (!HasOwnMark(present.bytes) || present.cut)
            return; // the user's own entry
        if (TurnedOffByUser(present.bytes))
            return; // the user's decision stands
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
    // An entry the user turned off stays, and with it the user's choice for the next alarm.
    if (TurnedOffByUser(present.bytes))
        return;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace os
