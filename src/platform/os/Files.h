#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>

namespace os {

// True when path names something that is not a folder (a regular file, or a link to one).
bool FileExists(const std::string& path);

// Creates the file empty, or empties it when it exists, and closes it at once. False when the
// file cannot be made; nothing is reported. A link that points nowhere is not followed, so no
// file appears at its target.
bool FileCreate(const std::string& path);

// The folder part of path, without a trailing "/": "a/b/c.dat" gives "a/b", "/c.dat" gives "/",
// a bare name gives "".
std::string ExtractFileDir(const std::string& path);

// Joins a folder and a name with one "/" (on Windows with the separator the folder uses last, "\\"
// where it has none); an empty folder gives the name alone.
std::string JoinPath(const std::string& folder, const std::string& name);

// The path as seen from any folder: a relative path joined to the current folder; an absolute or
// empty one as it is. Nothing is checked on the disk.
std::string AbsolutePath(const std::string& path);

// What reading a stored file found.
enum class ReadStatus {
    Read,         // the bytes are in `bytes`
    Missing,      // nothing there (a link that points nowhere is missing too)
    NotRegular,   // a folder, a FIFO, a device or a socket: refused without waiting for it
    NoPermission, // there, but this user may not read it
    NoFolder,     // the path runs through something that is not a folder
    Failed,       // any other error, the file left as it is
};

// What tells one version of a stored file from another: the same file, unchanged since, has the
// same identity. A save makes a new file, so a write by any other run changes it.
struct FileIdentity {
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long file = 0;
    unsigned long long size = 0;
    long long modified = 0; // in the system's finest unit
    bool operator==(const FileIdentity&) const = default;
};

// The identity of what path names now, links followed (exists false when nothing is there);
// std::nullopt when the system cannot tell.
std::optional<FileIdentity> IdentifyStoredFile(const std::string& path);

// The file a path names at the end of its chain of links: path itself when it is no link, or
// when its link points nowhere; std::nullopt for a chain that cannot be resolved (a loop).
std::optional<std::string> ResolveStoredPath(const std::string& path);

struct StoredFile {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes;
    bool cut = false; // the file holds more than the limit asked for
    std::optional<FileIdentity> identity; // of the file read, when the status is Read
};

constexpr std::size_t kWholeFile = std::numeric_limits<std::size_t>::max();

// Reads a stored file the program keeps: only a regular file (or a link to one) is read. It is
// opened without blocking and checked before a byte is read, so a FIFO or device in its place
// cannot hang the caller. At most `limit` bytes are read; `cut` tells whether more followed.
StoredFile ReadStoredFile(const std::string& path, std::size_t limit = kWholeFile);

enum class SaveKind {
    // The hive: always written to a temporary file and renamed over the old one, mode 0600.
    Private,
    // A file the user may manage (Color.dat): a write-protected one is refused, the old mode is
    // kept, and where the folder admits no new file it is written in place.
    UserFile,
};

// Where a save is made to stop, after doing half of that step, for tests that prove the old file
// survives a save that stops midway.
enum class SaveFaultStep { WriteTemporary, SyncTemporary, Rename };

// Writes exactly `bytes` to path, crash-safe: a temporary file with an unpredictable name is
// created exclusively beside the file (never through a link), flushed, and renamed over it, so
// the file holds the old bytes or the new ones, never a mix. A path that is a link is written
// through to the file it points at, in that file's folder; a link that points nowhere is
// replaced by the file itself rather than followed. Temporary files left by an earlier save that
// was killed midway are removed first. False when the bytes did not reach the file; the file then
// holds what it held before.
// `saved`, when given, receives the identity of the file written (std::nullopt when it was
// written in place or the system cannot tell).
// On failure errno (on Windows too) says why: ENOSPC for a full disk, EROFS for a read-only file
// system, EACCES where this user may not write.
bool SaveStoredFile(const std::string& path, const std::string& bytes, SaveKind kind,
                    std::optional<SaveFaultStep> failAt = std::nullopt,
                    std::optional<FileIdentity>* saved = nullptr);

// Writes bytes over the file's own bytes at offset, in place: no new file, no change of length, so
// it can succeed where nothing new fits (a full disk). Not crash-safe beyond what one small write
// is; meant for a few bytes. A link is written through. False, with errno set, when the file is
// not a regular file, is shorter than offset + size, or the write does not reach the disk.
bool OverwriteStoredFileAt(const std::string& path, std::size_t offset, const std::string& bytes);

} // namespace os
