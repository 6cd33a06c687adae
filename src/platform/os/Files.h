#pragma once

#include <string>

namespace os {

// True when path names something that is not a folder (a regular file, or a link to one).
bool FileExists(const std::string& path);

// Creates the file empty, or empties it when it exists, and closes it at once. False when the
// file cannot be made; nothing is reported.
bool FileCreate(const std::string& path);

// The folder part of path, without a trailing "/": "a/b/c.dat" gives "a/b", "/c.dat" gives "/",
// a bare name gives "".
std::string ExtractFileDir(const std::string& path);

// Joins a folder and a name with one "/"; an empty folder gives the name alone.
std::string JoinPath(const std::string& folder, const std::string& name);

} // namespace os
