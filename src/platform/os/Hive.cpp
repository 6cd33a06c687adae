#include "platform/os/Hive.h"

#include <algorithm>
#include <cstdint>

#include "platform/os/KeyedHash.h"

namespace os {

namespace {

char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal for names that compare the same, made without a copy, and keyed (see KeyedHash), so that
// no hive can choose names that share the index's slots.
std::size_t FoldedHash(std::string_view name)
{
    return static_cast<std::size_t>(KeyedHash(name, LetterCase::Folded));
}

} // namespace

std::size_t Hive::FoldedNameHash::operator()(const std::string& folded) const
{
    return static_cast<std::size_t>(KeyedHash(folded, LetterCase::AsIs));
}

bool SameRegistryName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

std::string FoldRegistryName(const std::string& name)
{
    std::string folded = name;
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldAscii);
    return folded;
}

std::optional<std::size_t> Hive::FindKey(std::string_view path) const
{
    const std::size_t* found =
        index_.Find(FoldedHash(path), [&](std::size_t key) { return SameRegistryName(keys_[key].path, path); });
    if (found == nullptr)
        return std::nullopt;
    return *found;
}

bool Hive::IsAncestor(std::string_view path, std::size_t hash) const
{
    return ancestors_.Find(hash, [&](const Ancestor& above) {
        return above.length == path.size() &&
               SameRegistryName(std::string_view(keys_[above.key].path).substr(0, above.length), path);
    }) != nullptr;
}

std::size_t Hive::AddKeyAt(const std::string& path)
{
    const std::size_t hash = FoldedHash(path);
    if (const std::size_t* found =
            index_.Find(hash, [&](std::size_t key) { return SameRegistryName(keys_[key].path, path); }))
        return *found;
    const std::size_t position = keys_.size();
    keys_.push_back(Key{path, {}});
    index_.Insert(hash, position);
    const std::string_view whole(keys_.back().path);
    for (std::size_t slash = whole.rfind('\\'); slash != std::string_view::npos && slash > 0;
         slash = whole.rfind('\\', slash - 1)) {
        const std::string_view above = whole.substr(0, slash);
        const std::size_t aboveHash = FoldedHash(above);
        if (IsAncestor(above, aboveHash))
            break; // and so are the keys above it
        ancestors_.Insert(aboveHash, Ancestor{position, slash});
    }
    return position;
}

void Hive::ReserveKeys(std::size_t count)
{
    keys_.reserve(count);
    index_.Reserve(count);
    ancestors_.Reserve(count);
}

bool Hive::KeyExists(const std::string& path) const
{
    return FindKey(path).has_value() || IsAncestor(path, FoldedHash(path));
}

void Hive::AddKey(const std::string& path)
{
    AddKeyAt(path);
}

std::optional<std::size_t> Hive::FindValue(std::size_t key, const std::string& name) const
{
    if (const auto index = valueIndex_.find(key); index != valueIndex_.end()) {
        const auto found = index->second.find(FoldRegistryName(name));
        if (found == index->second.end())
            return std::nullopt;
        return found->second;
    }
    const auto& values = keys_[key].values;
    for (std::size_t at = 0; at < values.size(); ++at)
        if (SameRegistryName(values[at].first, name))
            return at;
    return std::nullopt;
}

std::optional<RegistryValue> Hive::Value(const std::string& path, const std::string& name) const
{
    const std::optional<std::size_t> key = FindKey(path);
    if (!key)
        return std::nullopt;
    const std::optional<std::size_t> at = FindValue(*key, name);
    if (!at)
        return std::nullopt;
    return keys_[*key].values[*at].second;
}

void Hive::SetValue(const std::string& path, const std::string& name, RegistryValue value)
{
    SetValueAt(AddKeyAt(path), name, std::move(value));
}

void Hive::SetValueAt(std::size_t key, const std::string& name, RegistryValue value)
{
    auto& values = keys_[key].values;
    if (const std::optional<std::size_t> at = FindValue(key, name)) {
        values[*at].second = std::move(value);
        return;
    }
    values.emplace_back(name, std::move(value));
    if (const auto index = valueIndex_.find(key); index != valueIndex_.end()) {
        index->second.emplace(FoldRegistryName(name), values.size() - 1);
    } else if (values.size() > kValuesLookedThrough) {
        // A key this large is looked up through an index from now on.
        ValueIndex& made = valueIndex_[key];
        for (std::size_t at = 0; at < values.size(); ++at)
            made.emplace(FoldRegistryName(values[at].first), at);
    }
}

} // namespace os
