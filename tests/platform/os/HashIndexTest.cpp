#include <gtest/gtest.h>

#include <cstddef>

#include "platform/os/HashIndex.h"

namespace os {
namespace {

TEST(HashIndex, EveryPlaceIsFoundWhateverHashesItShares)
{
    HashIndex<std::size_t> index;
    EXPECT_EQ(index.Find(7, [](std::size_t) { return true; }), nullptr) << "an empty index finds nothing";
    // Places 0..999 under only 10 hashes, one of them the hash of the table's last slot, so that
    // probes collide, wrap around the table's end and go on through several growths.
    const auto hashOf = [](std::size_t place) { return place % 10 == 9 ? ~std::size_t(0) : place % 10; };
    for (std::size_t place = 0; place < 1000; ++place)
        index.Insert(hashOf(place), place);
    for (std::size_t place = 0; place < 1000; ++place) {
        const std::size_t* found = index.Find(hashOf(place), [&](std::size_t candidate) { return candidate == place; });
        ASSERT_NE(found, nullptr) << place;
        EXPECT_EQ(*found, place);
    }
    EXPECT_EQ(index.Find(3, [](std::size_t candidate) { return candidate == 4; }), nullptr)
        << "a place under another hash is not found under this one";
    EXPECT_EQ(index.Find(11, [](std::size_t) { return true; }), nullptr) << "nor is anything under a hash never given";
}

} // namespace
} // namespace os
