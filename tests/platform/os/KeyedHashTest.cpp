#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "platform/os/Hive.h"
#include "platform/os/KeyedHash.h"
#include "support/CraftedHiveNames.h"

namespace os {
namespace {

struct SipVector {
    const char* what;
    std::uint64_t k0;
    std::uint64_t k1;
    std::string message;
    std::uint64_t expected;
};

std::string Counting(int length)
{
    std::string bytes;
    for (int i = 0; i < length; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

TEST(KeyedHash, SipHashGivesTheReferenceValues)
{
    constexpr std::uint64_t k0 = 0x0706050403020100ull, k1 = 0x0f0e0d0c0b0a0908ull;
    // SipHash-2-4: the reference implementation's vectors (key 00..0f, message 00..n-1).
    const SipVector full[] = {
        {"empty", k0, k1, "", 0x726fdb47dd0e0e31ull},
        {"one whole word", k0, k1, Counting(8), 0x93f5f5799a932462ull},
        {"a word and seven bytes", k0, k1, Counting(15), 0xa129ca6149be45e5ull},
    };
    for (const SipVector& row : full)
        EXPECT_EQ((SipHash<2, 4>(row.k0, row.k1, row.message)), row.expected) << row.what;
    // SipHash-1-3, which the index uses: as Python's bytes hash gives it under a zero key
    // (PYTHONHASHSEED=0).
    const SipVector reduced[] = {
        {"a short text", 0, 0, "abc", 0xc03bc3a0042630f2ull},
        {"more than three words", 0, 0, "HKEY_LOCAL_MACHINE\\SOFTWARE", 0xec8d9b19ec12c832ull},
    };
    for (const SipVector& row : reduced)
        EXPECT_EQ((SipHash<1, 3>(row.k0, row.k1, row.message)), row.expected) << row.what;
    EXPECT_EQ((SipHash<1, 3>(0, 0, "hKeY_LOCAL_machine\\SOFTware", LetterCase::Folded)),
              (SipHash<1, 3>(0, 0, "hkey_local_machine\\software")))
        << "a folded hash is the hash of the name in lower case";
}

TEST(KeyedHash, NamesThatCollideInFnvSpreadOverTheIndex)
{
    const std::string prefix = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Jiný výrobce\\Program ";
    const std::vector<std::string> names = tavenor::testing::FnvCollidingNames(prefix, 12, 4096);
    ASSERT_EQ(names.size(), 4096u);
    std::set<std::uint64_t> lowBits;
    std::set<std::uint32_t> fnvLowBits;
    for (const std::string& name : names) {
        fnvLowBits.insert(tavenor::testing::FnvLowBits(prefix + name + "\\Nastavení"));
        lowBits.insert(KeyedHash(prefix + name + "\\Nastavení", LetterCase::Folded) & 0xFFF);
    }
    ASSERT_EQ(fnvLowBits.size(), 1u) << "the names are crafted: FNV-1a would put them all in one run of slots";
    // 4,096 hashes into 4,096 slots fill about 63 % of them; well below that is no keyed hash.
    EXPECT_GT(lowBits.size(), 2000u) << "the keyed hash spreads them over the slots";

    Hive hive;
    for (const std::string& name : names)
        hive.SetValue(prefix + name + "\\Nastavení", "Verze", RegistryValue{RegDword, {42, 0, 0, 0}});
    ASSERT_EQ(hive.Keys().size(), names.size());
    for (const std::string& name : {names.front(), names[1234], names.back()}) {
        EXPECT_TRUE(hive.KeyExists(prefix + name)) << "the key above each is found";
        EXPECT_EQ(hive.Value(FoldRegistryName(prefix + name + "\\Nastavení"), "verze"),
                  (RegistryValue{RegDword, {42, 0, 0, 0}}));
    }
}

} // namespace
} // namespace os
