#pragma once

#include <optional>
#include <string>

#include "platform/os/Hive.h"

namespace os {

// One hive file on disk. Does: read it, set a damaged one aside, write it atomically (a temporary
// file in the same folder, flushed to disk, renamed over the old one; mode 0600; missing folders
// made 0700). Does not: lock against other processes, or keep anything in memory between calls.
class HiveStore {
public:
    explicit HiveStore(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // The hive the file holds now. A missing file is an empty hive. A file that cannot be read or
    // parsed is never written over: it is renamed to "<name>.damaged-YYYYMMDD-HHMMSS" (with
    // "-2", "-3"... when that name is taken) and an empty hive begins. std::nullopt when there is
    // no usable file and none can be begun (the damaged file cannot be moved, or the path runs
    // through something that is not a folder).
    std::optional<Hive> Load();

    // False when any step fails; the file then still holds what it held before.
    bool Save(const Hive& hive);

    // Where the last damaged file went, empty when none was set aside by this store.
    const std::string& SetAsidePath() const { return setAsidePath_; }

private:
    bool SetAside();

    std::string path_;
    std::string setAsidePath_;
};

// Test hook: the save numbered onSave from now (1 = the next one) fails at the given step, after
// doing half of it (half the bytes written to the temporary file), so tests can prove the old
// file survives a write that stops midway.
enum class HiveFaultStep { WriteTemporary, SyncTemporary, Rename };
struct HiveFault {
    HiveFaultStep step = HiveFaultStep::WriteTemporary;
    int onSave = 1;
};
void SetHiveFaultForTesting(std::optional<HiveFault> fault);

} // namespace os
