/*
 * Redirects the program's folders and user name into a temporary tree through the testing hooks,
 * and clears those hooks on destruction. The overrides are process-wide, so two live objects would
 * disturb each other: the first to go clears them for both. The helper at the end therefore keeps
 * a single object in a static.
 */
#include "platform/os/TemporaryProgramFolders.h"

#include <filesystem>
#include <memory>

#include "platform/os/ProgramFolders.h"
#include "platform/os/UserName.h"
#include "platform/os/Utf8Path.h"

namespace os {

namespace fs = std::filesystem;

TemporaryProgramFolders::TemporaryProgramFolders(std::string_view prefix, const std::string& userName)
    : root_(prefix), programFolder_(root_ / "program"), configFolder_(root_ / "config/Orvelin/Tavenor")
{
    // Made before anything is installed, so a failure here throws with the overrides untouched.
    fs::create_directory(PathFromUtf8(programFolder_));
    InstallFoldersForTesting(ProgramFolders{programFolder_, programFolder_, configFolder_});
    SetUserNameForTesting(userName);
}

TemporaryProgramFolders::~TemporaryProgramFolders()
{
    // The body runs before the members are destroyed, so the overrides are gone before root_
    // deletes the tree.
    InstallFoldersForTesting(std::nullopt);
    SetUserNameForTesting(std::nullopt);
}

void TemporaryProgramFolders::CopyIntoProgramFolder(const std::string& source, const std::string& name) const
{
    fs::copy(PathFromUtf8(source), PathFromUtf8(programFolder_ + "/" + name), fs::copy_options::recursive);
}

std::string UseTemporaryProgramFolders(std::string_view prefix, const std::string& userName,
                                       const std::string& namesDat)
{
    // Destroyed, and so removed, with the other statics when the process exits.
    static std::unique_ptr<TemporaryProgramFolders> kept;
    kept.reset(); // before the new one is installed, or its destructor would undo that
    kept = std::make_unique<TemporaryProgramFolders>(prefix, userName);
    kept->CopyIntoProgramFolder(namesDat, "names.dat");
    return kept->Root();
}

} // namespace os
