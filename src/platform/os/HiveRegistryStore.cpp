#include "platform/os/HiveRegistryStore.h"

namespace os {

bool HiveRegistryStore::OpenKey(const std::string& path, bool canCreate)
{
    std::optional<Hive> hive = store_.Load();
    if (!hive)
        return false;
    if (!hive->KeyExists(path)) {
        if (!canCreate)
            return false;
        hive->AddKey(path);
        if (!store_.Save(*hive))
            return false;
    }
    openKey_ = path;
    hive_ = std::move(hive);
    return true;
}

void HiveRegistryStore::CloseKey()
{
    openKey_.reset();
    hive_.reset();
}

std::optional<RegistryValue> HiveRegistryStore::ReadValue(const std::string& name)
{
    if (!openKey_)
        return std::nullopt;
    if (!hive_)
        hive_ = store_.Load(); // let go after a failed write
    if (!hive_)
        return std::nullopt;
    return hive_->Value(*openKey_, name);
}

bool HiveRegistryStore::WriteValues(const std::vector<NamedValue>& values)
{
    if (!openKey_)
        return false;
    // One save for all of them: the file is replaced whole, so it holds the old hive or the new.
    if (!hive_ || !store_.Unchanged()) {
        hive_ = store_.Load();
        if (!hive_)
            return false;
    }
    for (const auto& [name, value] : values)
        hive_->SetValue(*openKey_, name, value);
    if (!store_.Save(*hive_)) {
        // The file still holds what it held: the values just set must not be read as stored, so
        // the hive is read afresh for the next read or write.
        hive_.reset();
        return false;
    }
    return true;
}

} // namespace os
