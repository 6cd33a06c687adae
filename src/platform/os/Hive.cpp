#include "platform/os/Hive.h"

#include <algorithm>

namespace os {

namespace {

char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool SameRegistryName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

Hive::Key* Hive::FindKey(const std::string& path)
{
    for (Key& key : keys_)
        if (SameRegistryName(key.path, path))
            return &key;
    return nullptr;
}

const Hive::Key* Hive::FindKey(const std::string& path) const
{
    return const_cast<Hive*>(this)->FindKey(path);
}

bool Hive::KeyExists(const std::string& path) const
{
    if (FindKey(path) != nullptr)
        return true;
    const std::string below = path + "\\";
    return std::any_of(keys_.begin(), keys_.end(), [&](const Key& key) {
        return key.path.size() > below.size() && SameRegistryName(key.path.substr(0, below.size()), below);
    });
}

void Hive::AddKey(const std::string& path)
{
    if (FindKey(path) == nullptr)
        keys_.push_back(Key{path, {}});
}

std::optional<RegistryValue> Hive::Value(const std::string& path, const std::string& name) const
{
    const Key* key = FindKey(path);
    if (key == nullptr)
        return std::nullopt;
    for (const auto& [valueName, value] : key->values)
        if (SameRegistryName(valueName, name))
            return value;
    return std::nullopt;
}

void Hive::SetValue(const std::string& path, const std::string& name, RegistryValue value)
{
    AddKey(path);
    Key& key = *FindKey(path);
    for (auto& [valueName, existing] : key.values) {
        if (SameRegistryName(valueName, name)) {
            existing = std::move(value);
            return;
        }
    }
    key.values.emplace_back(name, std::move(value));
}

} // namespace os
