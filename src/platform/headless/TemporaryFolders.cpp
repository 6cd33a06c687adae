/*
 * Builds a throwaway directory tree under /tmp, points the program's folder lookup and user name
 * at it, and registers its recursive deletion for normal process exit.
 */
#include "platform/headless/TemporaryFolders.h"

#include <cstdlib>
#include <filesystem>

#include "platform/os/ProgramFolders.h"
#include "platform/os/UserName.h"

namespace headless {

namespace {
std::string folderToRemove;
} // namespace

std::string UseTemporaryProgramFolders(const std::string& prefix, const std::string& userName,
                                       const std::string& namesDat)
{
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp replaces the six X's in place, so it needs a writable string; root copies the
    // finished path from that buffer.
    const std::string root = ::mkdtemp(pattern.data());
    if (folderToRemove.empty())
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folderToRemove, ignored);
        });
    folderToRemove = root;
    std::filesystem::create_directories(root + "/program");
    std::filesystem::copy_file(namesDat, root + "/program/names.dat");
    os::InstallFoldersForTesting(os::ProgramFolders{root + "/program", root + "/program", root + "/config"});
    os::SetUserNameForTesting(userName);
    return root;
}

} // namespace headless
