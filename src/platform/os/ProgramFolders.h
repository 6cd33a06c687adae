#pragma once

#include <optional>
#include <string>

namespace os {

// The files the program reads or writes besides the registry hive.
enum class ProgramFile { NameDays, ColourScheme, RestoreGlyph, MinimizeGlyph, ApplicationIcon };

// One of the pictures the windows were made with, by its file name in the glyphs/ folder.
struct DesignGlyph {
    std::string name;
};

// Where a program file lives. A portable run (names.dat beside the executable, as in the build
// tree; on Windows also a folder this user may write) keeps every file beside the executable. An
// installed run reads names.dat and bmp/ from the data folder and keeps Color.dat, which the
// program writes, in the user's config folder; that folder is made (0700) when the path is asked
// for, so the file can be created even before anything else has written there.
// The pictures lie with names.dat, among the read-only data.
std::string ProgramFilePath(ProgramFile file);
std::string ProgramFilePath(const DesignGlyph& glyph);

// The folder of the running executable, without a trailing "/".
std::string ExecutableFolder();

// On Linux $XDG_CONFIG_HOME/Orvelin/Tavenor when XDG_CONFIG_HOME is an absolute path, else
// ~/.config/Orvelin/Tavenor with ~ from HOME or, without it, from the user database; on Windows
// %APPDATA%\Orvelin\Tavenor. Empty when no such folder can be found at all.
std::string ConfigFolder();

// Read-only data of an installed run (names.dat, bmp/): <prefix>/share/tavenor on Linux, the
// executable's own folder on Windows.
std::string DataFolder();

bool IsPortableRun();

// Makes folder and any missing parents with mode 0700; true when it exists as a folder after.
bool MakeFolders(const std::string& folder);

struct ProgramFolders {
    std::string executableFolder;
    std::string dataFolder;
    std::string configFolder;
};

// Tests put the program in temporary folders; std::nullopt goes back to the real ones.
void InstallFoldersForTesting(std::optional<ProgramFolders> folders);

} // namespace os
