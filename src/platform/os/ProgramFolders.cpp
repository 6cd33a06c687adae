#include "platform/os/ProgramFolders.h"

#include "platform/os/Files.h"
#include "platform/os/System.h"

namespace os {

namespace {

std::optional<ProgramFolders>& FoldersForTesting()
{
    static std::optional<ProgramFolders> folders;
    return folders;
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

bool IsPortableRun()
{
    return SystemIsPortableFolder(ExecutableFolder());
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
