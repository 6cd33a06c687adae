#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/os/HashIndex.h"
#include "platform/os/RegistryValue.h"

namespace os {

// The keys and values of one hive in memory, in file order, so that a key or value the program
// never touches is written back exactly as it was read. Key paths are full paths from the root
// ("HKEY_LOCAL_MACHINE\SOFTWARE\..."); paths and value names compare as the registry compares
// them, ignoring the case of ASCII letters, and keep the spelling they were first given.
// Keys and values are found through an index by their folded names, so building a hive of n keys
// and values costs time in proportion to n, and each lookup after the names' length alone.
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

    // The same for a reader that gives many values to one key: the key's place in Keys() (the key
    // added if needed), then values set there without looking the key up again.
    std::size_t KeyPlace(const std::string& path) { return AddKeyAt(path); }
    void SetValueAt(std::size_t key, const std::string& name, RegistryValue value);

    // Two hives are the same when they hold the same keys and values in the same order.
    bool operator==(const Hive& other) const { return keys_ == other.keys_; }

    // Room for this many keys, so that a parse of a large hive does not grow the index step by step.
    void ReserveKeys(std::size_t count);

private:
    // Value names of a large key by the keyed hash too: the standard hash has no secret either.
    struct FoldedNameHash {
        std::size_t operator()(const std::string& folded) const;
    };
    using ValueIndex = std::unordered_map<std::string, std::size_t, FoldedNameHash>; // folded name -> place
    static constexpr std::size_t kValuesLookedThrough = 16;

    std::optional<std::size_t> FindKey(std::string_view path) const;
    std::size_t AddKeyAt(const std::string& path);
    std::optional<std::size_t> FindValue(std::size_t key, const std::string& name) const;
    bool IsAncestor(std::string_view path, std::size_t hash) const;

    // A key above a given one, named by the place of a key below it and the length of its path.
    struct Ancestor {
        std::size_t key = 0;
        std::size_t length = 0;
    };

    std::vector<Key> keys_;
    // The keys' places by the hash of their folded paths.
    HashIndex<std::size_t> index_;
    // Each key above a given key ("HKEY_LOCAL_MACHINE\SOFTWARE" for
    // "HKEY_LOCAL_MACHINE\SOFTWARE\Orvelin"), which exists without being given, by its hash.
    HashIndex<Ancestor> ancestors_;
    // The keys with more values than a short look covers, by their place.
    std::unordered_map<std::size_t, ValueIndex> valueIndex_;
};

// ASCII case-insensitive equality, as registry names compare.
bool SameRegistryName(std::string_view a, std::string_view b);

// The name with its ASCII letters in lower case: two names are the same registry name exactly
// when their folded forms are equal.
std::string FoldRegistryName(const std::string& name);

} // namespace os
