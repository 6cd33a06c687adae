#pragma once

#include <optional>
#include <string>

#include "platform/os/HiveStore.h"
#include "platform/os/RegistryStore.h"

namespace os {

// The registry kept in one hive file. Opening a key reads and parses the file once; the values of
// that key are then read from what was parsed, so a restore of a dozen values costs one parse,
// however large the file. A write works on what was parsed as long as the file is the one read
// or written last (see HiveStore::Unchanged), so an open and a store cost one parse; a file that
// another run wrote since is read afresh, so that a write never undoes it. Each write is on disk,
// atomically, before it returns (see HiveStore), and keys and values this program never touches
// are kept exactly. Closing the key lets go of the parsed hive.
class HiveRegistryStore : public RegistryStore {
public:
    explicit HiveRegistryStore(std::string hivePath) : store_(std::move(hivePath)) {}

    bool OpenKey(const std::string& path, bool canCreate) override;
    void CloseKey() override;
    std::optional<RegistryValue> ReadValue(const std::string& name) override;
    bool WriteValues(const std::vector<NamedValue>& values) override;
    StoreError LastError() const override;
    // Rewrites the value's text in the file where it stands (every place the open key gives it).
    InPlace OverwriteInPlace(const NamedValue& value) override;

    const std::string& HivePath() const { return store_.Path(); }

private:
    HiveStore store_;
    std::optional<std::string> openKey_;
    std::optional<Hive> hive_; // as read at the open, with this store's own writes since
    int lastErrno_ = 0;
};

} // namespace os
