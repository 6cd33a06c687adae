#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/RegistryValue.h"

namespace os {

// Where a TRegistry's keys and values live: a hive file (HiveRegistryStore, on Linux and in the
// tests) or the Windows registry itself. Key paths are full paths from the root,
// "HKEY_LOCAL_MACHINE\SOFTWARE\Orvelin\Tavenor\alice", already checked by TRegistry. A store
// holds values as their type and exact bytes; the rules for reading them sit above, in TRegistry.
// Why a store could not be written, as far as the program tells reasons apart.
// TooLarge: the hive would grow past what the program reads back (see HiveStore), so it is not written.
enum class StoreError { None, DiskFull, ReadOnly, NoPermission, TooLarge, Other };

// What an overwrite in place found.
enum class InPlace {
    Written,  // the value now holds the new bytes
    NotThere, // the key holds no such value: nothing was written
    Failed,   // it is there but could not be written in place (another size, a write that failed)
};

class RegistryStore {
public:
    using NamedValue = std::pair<std::string, RegistryValue>;

    virtual ~RegistryStore() = default;

    // Opens the key, creating it first when it is missing and canCreate is given. False when it is
    // missing and may not be made, or when it cannot be opened or made (a store that cannot be
    // read or written, no rights to the key). Reads and writes that follow are made in this key.
    virtual bool OpenKey(const std::string& path, bool canCreate) = 0;
    virtual void CloseKey() = 0;

    // The value in the open key; std::nullopt when it is missing or cannot be read.
    virtual std::optional<RegistryValue> ReadValue(const std::string& name) = 0;

    // Writes the values into the open key, in order, so that afterwards the key holds either all
    // of them or, after a failure or a crash, its old values: never a mix. One value is the
    // common case. False when the values did not all reach the store.
    virtual bool WriteValues(const std::vector<NamedValue>& values) = 0;

    // Why the last OpenKey or WriteValues that failed did so.
    virtual StoreError LastError() const = 0;

    // Writes one value of the open key where it is stored now, in place, without making anything
    // new, so that it can succeed where WriteValues cannot (a full disk). The value must keep the
    // size it is stored with. Meant for turning a stored flag off when nothing else can be saved.
    virtual InPlace OverwriteInPlace(const NamedValue& value) = 0;
};

// The store a TRegistry made without a hive path uses: the Windows program installs the Windows
// registry; without one the hive file in ConfigFolder() is used. std::function{} goes back to it.
using RegistryStoreFactory = std::function<std::unique_ptr<RegistryStore>()>;
void InstallRegistryStore(RegistryStoreFactory factory);
std::unique_ptr<RegistryStore> MakeDefaultRegistryStore();

} // namespace os
