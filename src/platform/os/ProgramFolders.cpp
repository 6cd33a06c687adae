#include "platform/os/ProgramFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/UserDatabase.h"

#ifndef TAVENOR_DATADIR
#define TAVENOR_DATADIR "/usr/local/share/tavenor"
#endif

namespace os {

namespace {

constexpr const char* kVendorAndProgram = "Orvelin/Tavenor";

std::optional<ProgramFolders>& FoldersForTesting()
{
    static std::optional<ProgramFolders> folders;
    return folders;
}

std::string HomeFromUserDatabase()
{
    const std::optional<UserEntry> user = RealUserEntry();
    return user ? user->homeFolder : std::string();
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string ExecutableFolder()
{
    if (FoldersForTesting())
        return WithoutTrailingSlashes(FoldersForTesting()->executableFolder);
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return std::string();
        if (static_cast<std::size_t>(length) < buffer.size())
            return ExtractFileDir(std::string(buffer.data(), static_cast<std::size_t>(length)));
        buffer.resize(buffer.size() * 2);
    }
}

std::string ConfigFolder()
{
    if (FoldersForTesting())
        return WithoutTrailingSlashes(FoldersForTesting()->configFolder);
    // The XDG rules say a relative XDG_CONFIG_HOME is to be ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return JoinPath(WithoutTrailingSlashes(xdg), kVendorAndProgram);
    std::string home;
    if (const char* fromEnvironment = std::getenv("HOME"); fromEnvironment != nullptr && fromEnvironment[0] == '/')
        home = fromEnvironment;
    else
        home = HomeFromUserDatabase();
    if (home.empty())
        return std::string();
    return JoinPath(WithoutTrailingSlashes(home), std::string(".config/") + kVendorAndProgram);
}

std::string DataFolder()
{
    if (FoldersForTesting())
        return WithoutTrailingSlashes(FoldersForTesting()->dataFolder);
#ifdef TAVENOR_DATADIR_FROM_BINDIR
    // The installed tree may be moved as a whole (another prefix, a package unpacked under another
    // root), so the data folder is found from where the executable lies, as installing laid it out.
    if (const std::string executable = ExecutableFolder(); !executable.empty())
        return WithoutTrailingSlashes(
            std::filesystem::path(JoinPath(executable, TAVENOR_DATADIR_FROM_BINDIR)).lexically_normal().string());
#endif
    return TAVENOR_DATADIR;
}

bool IsPortableRun()
{
    return FileExists(JoinPath(ExecutableFolder(), "names.dat"));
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

std::string ProgramFilePath(ProgramFile file)
{
    const bool portable = IsPortableRun();
    const std::string readOnlyFolder = portable ? ExecutableFolder() : DataFolder();
    switch (file) {
    case ProgramFile::NameDays:
        return JoinPath(readOnlyFolder, "names.dat");
    case ProgramFile::RestoreGlyph:
        return JoinPath(readOnlyFolder, "bmp/obnovit.bmp");
    case ProgramFile::MinimizeGlyph:
        return JoinPath(readOnlyFolder, "bmp/minimalizovat.bmp");
    case ProgramFile::ColourScheme:
        if (portable)
            return JoinPath(ExecutableFolder(), "Color.dat");
        MakeFolders(ConfigFolder()); // a failure shows later, when the file cannot be made
        return JoinPath(ConfigFolder(), "Color.dat");
    }
    return std::string();
}

void InstallFoldersForTesting(std::optional<ProgramFolders> folders)
{
    FoldersForTesting() = std::move(folders);
}

} // namespace os
