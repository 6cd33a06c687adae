#pragma once

#include <optional>
#include <string>

#include "platform/os/Files.h"
#include "platform/os/Hive.h"

namespace os {

// The largest hive file read. The program's own key takes a few hundred bytes, and a hive that
// other tools share stays far below this; a larger file is taken for damage (set aside, like a
// file that cannot be parsed), so that reading it cannot take the memory of the machine.
constexpr std::size_t kLargestHive = std::size_t(128) << 20;

// The bound in force: kLargestHive, or what a test set. Reading and writing use the same bound, so
// the program never writes a hive that it would set aside at its next read.
std::size_t LargestHive();
// Test hook: a smaller bound, so that a test can reach it with a small file; nullopt restores it.
void SetLargestHiveForTesting(std::optional<std::size_t> bound);

// One hive file on disk. Does: read it (a regular file only), set a damaged one aside, write it
// atomically (SaveStoredFile: a temporary file beside the file, or beside the file a link points
// at, flushed and renamed over it; mode 0600; missing folders made 0700), and tell whether the
// file is still the one it last read or wrote. Does not: lock against other processes, or keep
// any hive in memory.
class HiveStore {
public:
    explicit HiveStore(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // The hive the file holds now. A missing or empty file is an empty hive. A file that cannot be
    // parsed, one larger than kLargestHive, or a FIFO, device or folder in its place, is never
    // written over: it is renamed to "<name>.damaged-YYYYMMDD-HHMMSS" (with "-2", "-3"... when
    // that name is taken) and an empty hive begins. Where the path is a link, the file it points
    // at is set aside in its own folder and an empty file takes its place, so the link stays a
    // link. std::nullopt, with the file left where it is, when it cannot be read (no permission, a
    // read error) or the path runs through something that is not a folder, and when a damaged
    // file cannot be moved.
    std::optional<Hive> Load();

    // False when any step fails; the file then still holds what it held before. A hive whose text
    // would be larger than LargestHive() is not written at all (LastErrno EFBIG).
    bool Save(const Hive& hive);

    // Whether the file is the very one this store last read or wrote, unchanged since, so that
    // what was parsed then is what a Load would give now. False when the system cannot tell.
    bool Unchanged() const;

    // How many times a Load parsed the file's text.
    std::size_t Parses() const { return parses_; }

    // The errno of the last Load or Save that failed.
    int LastErrno() const { return lastErrno_; }

    // Where the last damaged file went, empty when none was set aside by this store.
    const std::string& SetAsidePath() const { return setAsidePath_; }

private:
    bool SetAside();

    std::string path_;
    std::string setAsidePath_;
    std::optional<FileIdentity> known_; // of the file last read or written
    int lastErrno_ = 0;
    std::size_t parses_ = 0;
};

// Test hook: the save numbered onSave from now (1 = the next one) fails at the given step, after
// doing half of it (half the bytes written to the temporary file), so tests can prove the old
// file survives a write that stops midway.
using HiveFaultStep = SaveFaultStep;
struct HiveFault {
    HiveFaultStep step = HiveFaultStep::WriteTemporary;
    int onSave = 1;
};
void SetHiveFaultForTesting(std::optional<HiveFault> fault);

} // namespace os
