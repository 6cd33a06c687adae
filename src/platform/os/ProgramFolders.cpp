/*
 * Builds program paths from the executable, data and config folders. Each folder function asks the
 * test override first and the system only without one. ProgramFilePath then chooses among the
 * folders by whether the run is portable, which is worked out again at each call.
 */
#include "platform/os/ProgramFolders.h"

#include "platform/os/Files.h"
#include "platform/os/System.h"

namespace os {

namespace {

// The static inside the function is built at first use, so the override exists whenever it is
// first asked for.
std::optional<ProgramFolders>& FoldersForTesting()
{
    static std::optional<ProgramFolders> folders;
    return folders;
}

// A lone "/" is kept, since without it the root would become an empty path: "/a//" gives "/a", "/"
// gives "/".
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
    const std::string executable = SystemExecutablePath();
    return executable.empty() ? std::string() : ExtractFileDir(executable);
}

std::string ConfigFolder()
{
    if (FoldersForTesting())
        return WithoutTrailingSlashes(FoldersForTesting()->configFolder);
    return SystemConfigFolder();
}

std::string DataFolder()
{
    if (FoldersForTesting())
        return WithoutTrailingSlashes(FoldersForTesting()->dataFolder);
    return SystemDataFolder(ExecutableFolder());
}

// The test override replaces only the folder that is checked; the check itself still asks the
// system.
bool IsPortableRun()
{
    return SystemIsPortableFolder(ExecutableFolder());
}

namespace {

std::string ReadOnlyFolder(bool portable)
{
    return portable ? ExecutableFolder() : DataFolder();
}

} // namespace

std::string ProgramFilePath(ProgramFile file)
{
    const bool portable = IsPortableRun();
    switch (file) {
    case ProgramFile::NameDays:
        return JoinPath(ReadOnlyFolder(portable), "names.dat");
    case ProgramFile::RestoreGlyph:
        return JoinPath(ReadOnlyFolder(portable), "bmp/obnovit.bmp");
    case ProgramFile::MinimizeGlyph:
        return JoinPath(ReadOnlyFolder(portable), "bmp/minimalizovat.bmp");
    case ProgramFile::ApplicationIcon:
        return JoinPath(ReadOnlyFolder(portable), "tavenor.png");
    case ProgramFile::ColourScheme:
        // Returns before MakeFolders, so a portable run makes no config folder.
        if (portable)
            return JoinPath(ExecutableFolder(), "Color.dat");
        MakeFolders(ConfigFolder()); // a failure shows later, when the file cannot be made
        return JoinPath(ConfigFolder(), "Color.dat");
    }
    // Reached only with a number outside the enum.
    return std::string();
}

std::string ProgramFilePath(const DesignGlyph& glyph)
{
    return JoinPath(JoinPath(ReadOnlyFolder(IsPortableRun()), "glyphs"), glyph.name);
}

void InstallFoldersForTesting(std::optional<ProgramFolders> folders)
{
    FoldersForTesting() = std::move(folders);
}

} // namespace os
