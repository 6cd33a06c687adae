/*
 * Turns typed reads and writes into a type number and exact bytes, and passes them to a
 * RegistryStore. OpenKey comes first: it sets the store's current key and openKey_ together, and
 * the later calls give the store only value names. Between BeginUpdate and CommitUpdate the writes
 * gather in pending_, which ReadValue searches before the store. The typed methods all go through
 * ReadValue and WriteValue, so they follow an update without knowing of it.
 */
#include "platform/os/Registry.h"

#include <bit>
#include <cstdint>

#include "platform/os/Files.h"
#include "platform/os/Hive.h"
#include "platform/os/HiveRegistryStore.h"
#include "platform/os/HiveSyntax.h"
#include "platform/os/ProgramFolders.h"
#include "platform/sysutils/Exceptions.h"

namespace os {

namespace {

constexpr const char* kHiveFileName = "registry.reg";

// With no config folder the path stays empty; joining would leave a bare file name, relative to
// the current directory.
std::string HivePathInConfigFolder()
{
    const std::string folder = ConfigFolder();
    return folder.empty() ? std::string() : JoinPath(folder, kHiveFileName);
}

[[noreturn]] void FailGet(const std::string& name)
{
    throw sysutils::ERegistryException("Failed to get data for '" + name + "'");
}

[[noreturn]] void FailType(const std::string& name)
{
    throw sysutils::ERegistryException("Invalid data type for '" + name + "'");
}

[[noreturn]] void FailSet(const std::string& name)
{
    throw sysutils::ERegistryException("Failed to set data for '" + name + "'");
}

// Lowest byte first, whatever the machine's own order: 258 (0x0102) becomes 02 01 00 00.
RegistryValue Dword(std::uint32_t number)
{
    return RegistryValue{RegDword,
                         {static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8),
                          static_cast<unsigned char>(number >> 16), static_cast<unsigned char>(number >> 24)}};
}

// The caller must have checked that there are four bytes. The top byte is cast before its shift
// because it would otherwise widen to a signed int, whose sign bit a byte of 0x80 or more reaches.
std::uint32_t DwordOf(const RegistryValue& value)
{
    const auto& d = value.data;
    return d[0] | d[1] << 8 | d[2] << 16 | static_cast<std::uint32_t>(d[3]) << 24;
}

// Joins the components of key onto base, dropping the "\" at either end; std::nullopt for an
// empty component in the middle ("a\\b").
std::optional<std::string> JoinKey(std::string base, const std::string& key)
{
    std::size_t start = key.empty() || key[0] != '\\' ? 0 : 1;
    std::size_t stop = key.size();
    if (stop > start && key[stop - 1] == '\\')
        --stop;
    // An empty key or a lone "\" adds nothing, so OpenKey("") means the key already open and
    // OpenKey("\") the root.
    if (start >= stop)
        return base;
    const std::string inner = key.substr(start, stop - start);
    // Only one "\" was dropped at each end, so a doubled one there still shows as the first or
    // last character and is refused.
    if (inner.find("\\\\") != std::string::npos || inner.front() == '\\' || inner.back() == '\\')
        return std::nullopt;
    return base + "\\" + inner;
}

RegistryStoreFactory& InstalledStore()
{
    static RegistryStoreFactory factory;
    return factory;
}

} // namespace

void InstallRegistryStore(RegistryStoreFactory factory)
{
    InstalledStore() = std::move(factory);
}

std::unique_ptr<RegistryStore> MakeDefaultRegistryStore()
{
    // An empty std::function tests as false, which is how uninstalling leads back to the hive
    // file.
    if (InstalledStore())
        return InstalledStore()();
    return std::make_unique<HiveRegistryStore>(HivePathInConfigFolder());
}

TRegistry::TRegistry() : TRegistry(MakeDefaultRegistryStore()) {}

TRegistry::TRegistry(std::string hivePath) : TRegistry(std::make_unique<HiveRegistryStore>(std::move(hivePath))) {}

TRegistry::TRegistry(std::unique_ptr<RegistryStore> store) : store_(std::move(store)) {}

std::string TRegistry::HivePath() const
{
    const auto* hive = dynamic_cast<const HiveRegistryStore*>(store_.get());
    return hive ? hive->HivePath() : std::string();
}

std::string TRegistry::RootName() const
{
    switch (RootKey) {
    case RegistryRoot::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case RegistryRoot::CurrentUser:
        return "HKEY_CURRENT_USER";
    }
    return "HKEY_LOCAL_MACHINE";
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate)
{
    const bool absolute = !key.empty() && key[0] == '\\';
    // RootKey counts only for an absolute key or when no key is open; changing it does not move a
    // relative open to another root.
    const std::string base = absolute || !openKey_ ? RootName() : *openKey_;
    const std::optional<std::string> path = JoinKey(base, key);
    if (!path || !IsValidKeyPath(*path))
        return false;
    if (!store_->OpenKey(*path, canCreate))
        return false;
    // Set only after the store has opened the key, so each failure above leaves the earlier path
    // in place.
    openKey_ = *path;
    return true;
}

// Held writes are left alone here; committing them with no key open throws.
void TRegistry::CloseKey()
{
    openKey_.reset();
    store_->CloseKey();
}

std::optional<TRegistry::Value> TRegistry::ReadValue(const std::string& name)
{
    if (!openKey_)
        return std::nullopt;
    // Held values carry a name but no key path, so they are matched by name alone, and the newest
    // value wins over the stored one.
    if (pending_) {
        for (const auto& [pendingName, value] : *pending_)
            if (SameRegistryName(pendingName, name))
                return value;
    }
    return store_->ReadValue(name);
}

void TRegistry::WriteValue(const std::string& name, const Value& value)
{
    if (!openKey_)
        FailSet(name);
    if (pending_) {
        for (auto& [pendingName, pendingValue] : *pending_) {
            if (SameRegistryName(pendingName, name)) {
                pendingValue = value;
                return;
            }
        }
        pending_->emplace_back(name, value);
        return;
    }
    if (!store_->WriteValues({{name, value}}))
        FailSet(name);
}

// Goes straight to the store, past any update. A held write of the same name is still what
// ReadValue returns, and the commit will write it over this one.
InPlace TRegistry::WriteBoolInPlace(const std::string& name, bool value)
{
    if (!openKey_)
        return InPlace::Failed;
    return store_->OverwriteInPlace({name, Dword(value ? 1 : 0)});
}

// Starts with an empty list, so values still held from an unfinished update are dropped.
void TRegistry::BeginUpdate()
{
    pending_.emplace();
}

void TRegistry::CommitUpdate()
{
    if (!pending_)
        return;
    // The values are taken out and the update ended before the store is called, so after a failure
    // nothing stays held and later writes go directly to the store again.
    const std::vector<RegistryStore::NamedValue> values = std::move(*pending_);
    CancelUpdate();
    // An update without writes succeeds even with no key open.
    if (values.empty())
        return;
    if (!openKey_ || !store_->WriteValues(values))
        FailSet(values.front().first);
}

void TRegistry::CancelUpdate()
{
    pending_.reset();
}

TRegistry::Value TRegistry::Required(const std::string& name)
{
    std::optional<Value> value = ReadValue(name);
    if (!value)
        FailGet(name);
    return std::move(*value);
}

bool TRegistry::ReadBool(const std::string& name)
{
    return ReadInteger(name) != 0;
}

int TRegistry::ReadInteger(const std::string& name)
{
    const Value value = Required(name);
    if (value.type != RegDword || value.data.size() != 4)
        FailType(name);
    // The cast brings back the sign: FF FF FF FF reads as -1, just as WriteInteger stored it.
    return static_cast<int>(DwordOf(value));
}

double TRegistry::ReadFloat(const std::string& name)
{
    const Value value = Required(name);
    if (value.type != RegBinary || value.data.size() != 8)
        FailType(name);
    // The last byte is the highest, so the loop runs backwards: 00 00 00 00 80 0E E6 40 gives
    // 0x40E60E8000000000, which is the double 45172.0.
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | value.data[static_cast<std::size_t>(i)];
    return std::bit_cast<double>(bits);
}

std::string TRegistry::ReadString(const std::string& name)
{
    const std::optional<Value> value = ReadValue(name);
    if (!value)
        return std::string();
    if (value->type != RegSz && value->type != RegExpandSz)
        FailType(name);
    std::string text(value->data.begin(), value->data.end());
    // Without a NUL, find gives npos and substr keeps the whole text, so a value stored without
    // its terminator still reads in full.
    return text.substr(0, text.find('\0'));
}

void TRegistry::WriteBool(const std::string& name, bool value)
{
    WriteValue(name, Dword(value ? 1 : 0));
}

void TRegistry::WriteInteger(const std::string& name, int value)
{
    WriteValue(name, Dword(static_cast<std::uint32_t>(value)));
}

// The reverse of ReadFloat: each turn stores the lowest byte and shifts the next one down, so the
// bits survive exactly.
void TRegistry::WriteFloat(const std::string& name, double value)
{
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    Value binary{RegBinary, {}};
    for (int i = 0; i < 8; ++i, bits >>= 8)
        binary.data.push_back(static_cast<unsigned char>(bits));
    WriteValue(name, binary);
}

void TRegistry::WriteString(const std::string& name, const std::string& value)
{
    Value text{RegSz, std::vector<unsigned char>(value.begin(), value.end())};
    // The terminator is part of the stored data: "ab" is kept as 61 62 00, and an empty string as
    // a single 00.
    text.data.push_back(0);
    WriteValue(name, text);
}

// A value held in an update counts as existing, and the type is not looked at, so a typed read may
// still throw after true.
bool TRegistry::ValueExists(const std::string& name)
{
    return ReadValue(name).has_value();
}

} // namespace os
