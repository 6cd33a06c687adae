#include "platform/os/KeyedHash.h"

#include <bit>
#include <chrono>
#include <random>

namespace os {

namespace {

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void Round()
    {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }
};

unsigned char Letter(char c, LetterCase letters)
{
    if (letters == LetterCase::Folded && c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c - 'A' + 'a');
    return static_cast<unsigned char>(c);
}

struct SecretKey {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
};

// Drawn once, at the first hash of the run, from the system's random source. Where that source
// fails (it should not), the time and the addresses of this run stand in: weaker, but still not
// something a file written before the run can know.
SecretKey DrawSecretKey()
{
    SecretKey key;
    try {
        std::random_device source;
        key.k0 = static_cast<std::uint64_t>(source()) << 32 | source();
        key.k1 = static_cast<std::uint64_t>(source()) << 32 | source();
    } catch (...) {
        const auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        key.k0 = ticks * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<std::uintptr_t>(&key);
        key.k1 = std::rotl(ticks, 29) ^ reinterpret_cast<std::uintptr_t>(&DrawSecretKey);
    }
    return key;
}

} // namespace

template <int CompressionRounds, int FinalRounds>
std::uint64_t SipHash(std::uint64_t k0, std::uint64_t k1, std::string_view bytes, LetterCase letters)
{
    SipState state{k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull,
                   k1 ^ 0x7465646279746573ull};
    const auto compress = [&](std::uint64_t word) {
        state.v3 ^= word;
        for (int round = 0; round < CompressionRounds; ++round)
            state.Round();
        state.v0 ^= word;
    };
    const std::size_t whole = bytes.size() & ~std::size_t(7);
    for (std::size_t at = 0; at < whole; at += 8) {
        std::uint64_t word = 0;
        for (int i = 0; i < 8; ++i)
            word |= static_cast<std::uint64_t>(Letter(bytes[at + i], letters)) << (8 * i);
        compress(word);
    }
    std::uint64_t last = static_cast<std::uint64_t>(bytes.size() & 0xFF) << 56;
    for (std::size_t at = whole; at < bytes.size(); ++at)
        last |= static_cast<std::uint64_t>(Letter(bytes[at], letters)) << (8 * (at - whole));
    compress(last);
    state.v2 ^= 0xFF;
    for (int round = 0; round < FinalRounds; ++round)
        state.Round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

template std::uint64_t SipHash<1, 3>(std::uint64_t, std::uint64_t, std::string_view, LetterCase);
template std::uint64_t SipHash<2, 4>(std::uint64_t, std::uint64_t, std::string_view, LetterCase);

std::uint64_t KeyedHash(std::string_view bytes, LetterCase letters)
{
    static const SecretKey key = DrawSecretKey();
    return SipHash<1, 3>(key.k0, key.k1, bytes, letters);
}

} // namespace os
