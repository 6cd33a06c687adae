#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/RegistryValue.h"

namespace os {

// The keys and values of one hive in memory, in file order, so that a key or value the program
// never touches is written back exactly as it was read. Key paths are full paths from the root
// ("HKEY_LOCAL_MACHINE\SOFTWARE\..."); paths and value names compare as the registry compares
// them, ignoring the case of ASCII letters, and keep the spelling they were first given.
class Hive {
public:
    struct Key {
        std::string path;
        std::vector<std::pair<std::string, RegistryValue>> values;

        bool operator==(const Key&) const = default;
    };

    const std::vector<Key>& Keys() const { return keys_; }

    // A key exists when it was given or when a given key lies below it.
    bool KeyExists(const std::string& path) const;
    // Adds the key at the end unless it is already there.
    void AddKey(const std::string& path);

    std::optional<RegistryValue> Value(const std::string& path, const std::string& name) const;
    // Replaces the value in place, or adds it at the end of its key (adding the key if needed).
    void SetValue(const std::string& path, const std::string& name, RegistryValue value);

    bool operator==(const Hive&) const = default;

private:
    Key* FindKey(const std::string& path);
    const Key* FindKey(const std::string& path) const;

    std::vector<Key> keys_;
};

// ASCII case-insensitive equality, as registry names compare.
bool SameRegistryName(const std::string& a, const std::string& b);

} // namespace os
