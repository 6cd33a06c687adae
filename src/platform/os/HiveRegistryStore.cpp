#include "platform/os/HiveRegistryStore.h"

#include <cerrno>

#include "platform/os/HiveSyntax.h"

namespace os {

bool HiveRegistryStore::OpenKey(const std::string& path, bool canCreate)
{
    if (!hive_ || !store_.Unchanged()) {
        hive_ = store_.Load();
        if (!hive_) {
            lastErrno_ = store_.LastErrno();
            return false;
        }
    }
    if (!hive_->KeyExists(path)) {
        lastErrno_ = ENOENT;
        if (!canCreate)
            return false;
        hive_->AddKey(path);
        if (!store_.Save(*hive_)) {
            lastErrno_ = store_.LastErrno();
            hive_.reset(); // it holds a key the file does not
            return false;
        }
    }
    openKey_ = path;
    return true;
}

void HiveRegistryStore::CloseKey()
{
    // The parsed hive stays: the next open takes it as long as the file is the one read or
    // written last, so an arming after the start, and each one after that, costs no parse.
    openKey_.reset();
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
        if (!hive_) {
            lastErrno_ = store_.LastErrno();
            return false;
        }
    }
    for (const auto& [name, value] : values)
        hive_->SetValue(*openKey_, name, value);
    if (!store_.Save(*hive_)) {
        lastErrno_ = store_.LastErrno();
        // The file still holds what it held: the values just set must not be read as stored, so
        // the hive is read afresh for the next read or write.
        hive_.reset();
        return false;
    }
    return true;
}

StoreError HiveRegistryStore::LastError() const
{
    switch (lastErrno_) {
    case ENOSPC: return StoreError::DiskFull;
    case EROFS: return StoreError::ReadOnly;
    case EACCES:
    case EPERM: return StoreError::NoPermission;
    case EFBIG: return StoreError::TooLarge;
    default: return StoreError::Other;
    }
}

InPlace HiveRegistryStore::OverwriteInPlace(const NamedValue& value)
{
    if (!openKey_)
        return InPlace::Failed;
    const StoredFile file = ReadStoredFile(store_.Path(), LargestHive());
    if (file.status == ReadStatus::Missing)
        return InPlace::NotThere;
    if (file.status != ReadStatus::Read || file.cut) {
        lastErrno_ = EIO;
        return InPlace::Failed;
    }
    const std::optional<std::vector<TextPlace>> places = FindValueTexts(file.bytes, *openKey_, value.first);
    if (!places) {
        lastErrno_ = EIO;
        return InPlace::Failed;
    }
    if (places->empty())
        return InPlace::NotThere;
    const std::string text = FormatValueText(value.second);
    for (const TextPlace& place : *places) {
        if (place.length != text.size()) {
            lastErrno_ = EIO;
            return InPlace::Failed;
        }
    }
    for (const TextPlace& place : *places) {
        if (!OverwriteStoredFileAt(store_.Path(), place.offset, text)) {
            lastErrno_ = errno;
            return InPlace::Failed;
        }
    }
    if (hive_)
        hive_->SetValue(*openKey_, value.first, value.second);
    return InPlace::Written;
}

} // namespace os
