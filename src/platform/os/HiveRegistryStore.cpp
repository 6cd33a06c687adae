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
    if (!openKey_ || !hive_)
        return std::nullopt;
    return hive_->Value(*openKey_, name);
}

bool HiveRegistryStore::WriteValues(const std::vector<NamedValue>& values)
{
    if (!openKey_)
        return false;
    // One save for all of them: the file is replaced whole, so it holds the old hive or the new.
    std::optional<Hive> hive = store_.Load();
    if (!hive)
        return false;
    for (const auto& [name, value] : values)
        hive->SetValue(*openKey_, name, value);
    if (!store_.Save(*hive))
        return false;
    hive_ = std::move(hive);
    return true;
}

} // namespace os
