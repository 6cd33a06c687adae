#pragma once

#include <optional>
#include <string>

#include "platform/os/HiveStore.h"
#include "platform/os/RegistryStore.h"

namespace os {

// The registry kept in one hive file. The file is parsed once and the parsed hive kept, with this
// store's own writes applied to it: an open or a write works on it as long as the file is the one
// read or written last (see HiveStore::Unchanged), so that after the start's parse a store costs
// no parse, however large the file. Only a file that another run (or a person) changed since is
// read afresh, so that a write never undoes the other's change. The values of the open key are
// read from what was parsed at the open. Each write is on disk, atomically, before it returns (see
// HiveStore), and keys and values this program never touches are kept exactly.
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
    // How many times the file has been parsed, for the tests and the benchmark.
    std::size_t Parses() const { return store_.Parses(); }

private:
    HiveStore store_;
    std::optional<std::string> openKey_;
    std::optional<Hive> hive_; // as last read, with this store's own writes since; kept across opens
    int lastErrno_ = 0;
};

} // namespace os
