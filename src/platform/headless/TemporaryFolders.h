#pragma once

#include <string>

namespace headless {

// For the tools that run the headless program outside the tests (benchmarks, fuzz targets): puts
// the program in a fresh temporary folder (its own folder with a copy of `namesDat`, and a config
// folder for the hive), makes `userName` the user, and removes the folder when the process exits.
// Returns the temporary folder.
std::string UseTemporaryProgramFolders(const std::string& prefix, const std::string& userName,
                                       const std::string& namesDat);

} // namespace headless
