#pragma once

#include <cstdint>
#include <string_view>

namespace os {

// A hash of names that a file cannot choose the collisions of: SipHash keyed with a secret drawn
// once per run. The hive's indexes take a slot by the hash's low bits, so a hash whose low bits a
// file could steer (FNV-1a's depend only on the low bits of each byte) would let a hive of crafted
// names fall into one run of slots and turn every lookup into a walk through all of them.
// Does: hash bytes, or bytes with their ASCII letters folded to lower case, without a copy.
// Does not: keep the hash stable across runs (nothing may store it).

enum class LetterCase { AsIs, Folded };

std::uint64_t KeyedHash(std::string_view bytes, LetterCase letters);

// SipHash-c-d with the given 128-bit key, for the reference vectors' check. KeyedHash is
// SipHash-1-3 under the run's secret key.
template <int CompressionRounds, int FinalRounds>
std::uint64_t SipHash(std::uint64_t k0, std::uint64_t k1, std::string_view bytes, LetterCase letters = LetterCase::AsIs);

} // namespace os
