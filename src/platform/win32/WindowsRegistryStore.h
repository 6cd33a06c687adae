#pragma once

#include <optional>
#include <string>

#include "platform/os/RegistryStore.h"

namespace os {

// The Windows registry as the store of a TRegistry (RegCreateKeyExW, RegQueryValueExW,
// RegSetValueExW). Values keep their type and bytes, except that REG_SZ and REG_EXPAND_SZ are
// UTF-16 in the registry and UTF-8 in the program, each with its terminating NUL.
//
// A key under HKEY_LOCAL_MACHINE is opened with full access, as the saved alarm asks; where that
// is refused (a user without administrator rights may not create keys under
// HKEY_LOCAL_MACHINE\SOFTWARE on current Windows), the same path under HKEY_CURRENT_USER is
// opened instead. The first open of a run decides the root, and every later open of the run uses
// it, so reads and writes never mix the two.
//
// Several values written together (the one-save close) go first into a subkey "~pending" of the
// key, which is marked complete last, and only then into the key; the subkey is deleted after.
// Opening the key finishes such a copy that a crash interrupted, or drops a subkey that was never
// completed, so the key shows all old values or all new ones. (Registry transactions would do
// this too, but wine does not implement them.)
class WindowsRegistryStore : public RegistryStore {
public:
    WindowsRegistryStore() = default;
    ~WindowsRegistryStore() override;
    WindowsRegistryStore(const WindowsRegistryStore&) = delete;
    WindowsRegistryStore& operator=(const WindowsRegistryStore&) = delete;

    bool OpenKey(const std::string& path, bool canCreate) override;
    void CloseKey() override;
    std::optional<RegistryValue> ReadValue(const std::string& name) override;
    bool WriteValues(const std::vector<NamedValue>& values) override;
    StoreError LastError() const override;
    // A registry value is rewritten where it is: the same as a write of that one value.
    InPlace OverwriteInPlace(const NamedValue& value) override;

private:
    void* key_ = nullptr; // the open HKEY
};

// The Windows program's choice for TRegistry: InstallRegistryStore(WindowsRegistryStoreFactory()).
RegistryStoreFactory WindowsRegistryStoreFactory();

// Test hooks. wine runs every program as an administrator, so the fallback is proven by refusing
// HKEY_LOCAL_MACHINE here; ForgetRegistryRootForTesting lets the next open decide the root anew.
void RefuseLocalMachineForTesting(bool refuse);
void ForgetRegistryRootForTesting();

// Where a several-value write is made to stop, as a crash would stop it: after half the values
// went into the "~pending" subkey, or after half of them were copied into the key.
enum class RegistryFaultStep { WritePending, CopyIntoKey };
void SetRegistryFaultForTesting(std::optional<RegistryFaultStep> step);

} // namespace os
