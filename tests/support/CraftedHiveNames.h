#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Key names built to collide in an unkeyed FNV-1a, as a hostile hive would: the hive's index once
// took a slot by FNV-1a's low bits, and those depend only on the low bits of the state and of each
// byte. So two 5-character blocks that take the state's low 24 bits from the same value to the same
// value can stand for each other, and k positions of such pairs give 2^k names whose paths, after
// the same prefix and before the same suffix, all hash alike in their low 24 bits.
// Header-only: the tests, the benchmark and the fuzz seed use it alike.
namespace tavenor::testing {

inline constexpr std::uint32_t kFnvLowBits = 0xFFFFFF;

// FNV-1a's state after bytes, from state, in its low 24 bits only (ASCII letters folded to lower
// case, as the hive's index folded them).
inline std::uint32_t FnvLowBits(std::uint32_t state, std::string_view bytes)
{
    for (char c : bytes) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        state = static_cast<std::uint32_t>(((state ^ static_cast<unsigned char>(c)) * 1099511628211ull) & kFnvLowBits);
    }
    return state;
}

inline std::uint32_t FnvLowBits(std::string_view bytes)
{
    return FnvLowBits(static_cast<std::uint32_t>(14695981039346656037ull & kFnvLowBits), bytes);
}

// `count` names (at most 2^blocks), each of `blocks` 5-character blocks of lower-case letters and
// digits, such that prefix + name + any suffix has the same FNV-1a low 24 bits for every name.
inline std::vector<std::string> FnvCollidingNames(std::string_view prefix, int blocks, std::size_t count)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    std::uint32_t state = FnvLowBits(prefix);
    std::uint64_t candidate = 0;
    for (int block = 0; block < blocks; ++block) {
        std::unordered_map<std::uint32_t, std::string> seen;
        for (;;) {
            static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
            std::string text(5, ' ');
            std::uint64_t digits = candidate++;
            for (char& c : text) {
                c = kAlphabet[digits % 36];
                digits /= 36;
            }
            const std::uint32_t next = FnvLowBits(state, text);
            const auto [place, added] = seen.emplace(next, text);
            if (!added) {
                pairs.emplace_back(place->second, text);
                state = next;
                break;
            }
        }
    }
    std::vector<std::string> names;
    for (std::uint64_t choice = 0; names.size() < count && choice < (std::uint64_t(1) << blocks); ++choice) {
        std::string name;
        for (int block = 0; block < blocks; ++block)
            name += choice >> block & 1 ? pairs[block].second : pairs[block].first;
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace tavenor::testing
