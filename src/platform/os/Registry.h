#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/os/RegistryStore.h"
#include "platform/os/RegistryValue.h"

namespace os {

enum class RegistryRoot { LocalMachine, CurrentUser };

// The registry accessor, over a RegistryStore: on Linux one hive file per user
// (ConfigFolder()/registry.reg), on Windows the registry itself (see InstallRegistryStore).
//
// Does: open or create a key, read values by the strict rules the saved alarm relies on (a bool
// or integer needs a REG_DWORD, a float an 8-byte REG_BINARY, a string a REG_SZ or REG_EXPAND_SZ),
// and write values so that each write is in the store before it returns. The store keeps keys and
// values this program never touches exactly (see HiveRegistryStore for the hive file).
// Does not: expand REG_EXPAND_SZ, delete keys or values, or lock against a second writer.
//
// Failures throw sysutils::ERegistryException: "Failed to get data for '<name>'" for a missing
// bool, float or integer (or no open key), "Invalid data type for '<name>'" for a wrong type or
// size, "Failed to set data for '<name>'" for any write that does not reach the disk.
class TRegistry {
public:
    using Value = RegistryValue;

    // The installed store, or the hive file in ConfigFolder().
    TRegistry();
    // The hive file at hivePath.
    explicit TRegistry(std::string hivePath);
    explicit TRegistry(std::unique_ptr<RegistryStore> store);

    RegistryRoot RootKey = RegistryRoot::LocalMachine;

    // key is absolute with a leading "\" ("\SOFTWARE\Orvelin\Tavenor\alice\"; the trailing "\"
    // is optional), or relative to the open key without it. With canCreate a missing key is
    // created and written out at once; false when it cannot be (the hive's folder cannot be made
    // or written), when it is missing and canCreate is false, or when the path is not a valid key
    // (an empty component, a control character). A failed open keeps the key open before it.
    bool OpenKey(const std::string& key, bool canCreate);
    void CloseKey();
    bool HasOpenKey() const { return openKey_.has_value(); }
    // The open key's full path, "HKEY_LOCAL_MACHINE\SOFTWARE\...", or empty.
    std::string CurrentPath() const { return openKey_.value_or(std::string()); }

    bool ReadBool(const std::string& name);
    double ReadFloat(const std::string& name);
    int ReadInteger(const std::string& name);
    // A missing value (or no open key) reads as "" without failure; the text ends at its first NUL.
    std::string ReadString(const std::string& name);

    void WriteBool(const std::string& name, bool value);
    void WriteFloat(const std::string& name, double value);
    void WriteInteger(const std::string& name, int value);
    void WriteString(const std::string& name, const std::string& value);

    bool ValueExists(const std::string& name);

    // Gathers the writes that follow into one save. Until CommitUpdate they are held in memory
    // (reads see them); CommitUpdate then hands them to the store at once, so that a crash or a
    // failed save leaves the key as it was before the writes or as it is after all of them, never
    // a mix. The writes go into the key open at the commit: an update opens no other key. A failed
    // commit throws "Failed to set data for '<the first value written>'" and keeps nothing.
    // CancelUpdate (or destroying the accessor) drops the held writes.
    void BeginUpdate();
    void CommitUpdate();
    void CancelUpdate();

    // Why the last open or write that failed did so.
    StoreError LastError() const { return store_->LastError(); }

    // Sets a bool value of the open key where the store holds it, in place, without making
    // anything new: for turning "Alarm" off where nothing else can be saved (a full disk). See
    // RegistryStore::OverwriteInPlace; Failed with no open key.
    InPlace WriteBoolInPlace(const std::string& name, bool value);

    // Raw access for tests and tools; ReadValue gives std::nullopt for a missing value.
    std::optional<Value> ReadValue(const std::string& name);
    void WriteValue(const std::string& name, const Value& value);

    // The hive file's path when the store is one; empty for any other store.
    std::string HivePath() const;

private:
    std::string RootName() const;
    Value Required(const std::string& name);

    std::unique_ptr<RegistryStore> store_;
    std::optional<std::string> openKey_;
    // The writes of an update not yet committed, in the order made (a name written again keeps
    // its first place and takes the new value).
    std::optional<std::vector<RegistryStore::NamedValue>> pending_;
};

} // namespace os
