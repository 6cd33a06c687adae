#pragma once

#include <optional>
#include <string>

#include "platform/os/HiveStore.h"
#include "platform/os/RegistryStore.h"

namespace os {

// The registry kept in one hive file. Every call reads the file afresh, so what another run wrote
// is seen; each write is on disk, atomically, before it returns (see HiveStore), and keys and
// values this program never touches are kept exactly.
class HiveRegistryStore : public RegistryStore {
public:
    explicit HiveRegistryStore(std::string hivePath) : store_(std::move(hivePath)) {}

    bool OpenKey(const std::string& path, bool canCreate) override;
    void CloseKey() override;
    std::optional<RegistryValue> ReadValue(const std::string& name) override;
    bool WriteValues(const std::vector<NamedValue>& values) override;

    const std::string& HivePath() const { return store_.Path(); }

private:
    HiveStore store_;
    std::optional<std::string> openKey_;
};

} // namespace os
