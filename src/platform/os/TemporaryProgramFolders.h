#pragma once

#include <string>
#include <string_view>

#include "platform/os/TemporaryFolder.h"

namespace os {

// Puts the program in a fresh temporary folder for as long as the object lives: its own folder
// (<root>/program, made empty) and its config folder (<root>/config/Orvelin/Tavenor, where the
// hive goes; not made, as a real first run finds it missing), with `userName` as the user. The
// destructor gives the program its real folders and user back and removes everything.
class TemporaryProgramFolders {
public:
    TemporaryProgramFolders(std::string_view prefix, const std::string& userName);
    ~TemporaryProgramFolders();
    TemporaryProgramFolders(const TemporaryProgramFolders&) = delete;
    TemporaryProgramFolders& operator=(const TemporaryProgramFolders&) = delete;

    const std::string& Root() const { return root_.Path(); }
    const std::string& ProgramFolder() const { return programFolder_; }
    const std::string& ConfigFolder() const { return configFolder_; }

    // Copies a file, or a folder with everything in it, into the program's folder as `name`.
    void CopyIntoProgramFolder(const std::string& source, const std::string& name) const;

private:
    TemporaryFolder root_;
    std::string programFolder_;
    std::string configFolder_;
};

// For the tools that run the headless program outside the tests (benchmarks, fuzz targets):
// TemporaryProgramFolders with a copy of `namesDat`, kept until the process exits. Returns the
// temporary folder.
std::string UseTemporaryProgramFolders(std::string_view prefix, const std::string& userName,
                                       const std::string& namesDat);

} // namespace os
