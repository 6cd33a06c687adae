#include "platform/os/System.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/ProgramFolders.h"
#include "platform/posix/UserDatabase.h"
#include "platform/posix/XdgFolders.h"

#ifndef TAVENOR_DATADIR
#define TAVENOR_DATADIR "/usr/local/share/tavenor"
#endif

namespace os {

namespace {

constexpr const char* kVendorAndProgram = "Orvelin/Tavenor";

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string SystemExecutablePath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return std::string();
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string XdgConfigHome()
{
    // The XDG rules say a relative XDG_CONFIG_HOME is to be ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return WithoutTrailingSlashes(xdg);
    std::string home;
    if (const char* fromEnvironment = std::getenv("HOME"); fromEnvironment != nullptr && fromEnvironment[0] == '/')
        home = fromEnvironment;
    else if (const std::optional<UserEntry> user = RealUserEntry())
        home = user->homeFolder;
    if (home.empty())
        return std::string();
    return JoinPath(WithoutTrailingSlashes(home), ".config");
}

std::string SystemConfigFolder()
{
    const std::string base = XdgConfigHome();
    return base.empty() ? std::string() : JoinPath(base, kVendorAndProgram);
}

std::string SystemDataFolder([[maybe_unused]] const std::string& executableFolder)
{
#ifdef TAVENOR_DATADIR_FROM_BINDIR
    // The installed tree may be moved as a whole (another prefix, a package unpacked under another
    // root), so the data folder is found from where the executable lies, as installing laid it out.
    if (!executableFolder.empty())
        return WithoutTrailingSlashes(
            std::filesystem::path(JoinPath(executableFolder, TAVENOR_DATADIR_FROM_BINDIR)).lexically_normal().string());
#endif
    return TAVENOR_DATADIR;
}

bool SystemIsPortableFolder(const std::string& executableFolder)
{
    return FileExists(JoinPath(executableFolder, "names.dat"));
}

std::optional<std::string> SystemLoginName()
{
    const std::optional<UserEntry> user = RealUserEntry();
    if (!user || user->loginName.empty())
        return std::nullopt;
    return user->loginName;
}

bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const std::string parent = ExtractFileDir(WithoutTrailingSlashes(folder));
    if (!parent.empty() && parent != folder && !MakeFolders(parent))
        return false;
    if (::mkdir(folder.c_str(), 0700) == 0)
        return true;
    return errno == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string LocalTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

} // namespace os
