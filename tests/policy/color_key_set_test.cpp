// The colour-key set against std::set: the keys that need care (0, the
// largest) and many random keys through several growths and a merge.
#include "policy/color_key_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace tint;

namespace {

TEST(ColorKeySet, EdgeKeysCountOnce) {
    ColorKeySet keys;
    for (uint32_t key : {0u, 0xFFFFFFFFu, 0u, 1u, 0xFF000000u, 0xFFFFFFFFu, 1u}) keys.insert(key);
    EXPECT_EQ(keys.size(), 4u);
    EXPECT_TRUE(keys.contains(0u));
    EXPECT_TRUE(keys.contains(0xFFFFFFFFu));
    EXPECT_FALSE(keys.contains(2u));
    EXPECT_FALSE(ColorKeySet().contains(0u));
    EXPECT_FALSE(ColorKeySet().contains(5u));
}

TEST(ColorKeySet, AgreesWithATreeSetAndMerges) {
    std::mt19937 random(11);
    // Few alpha values and clustered colours, as pages have them, plus any key at all.
    auto draw = [&random]() -> uint32_t {
        return random() % 2 ? (0xFF000000u | (random() % 5000)) : static_cast<uint32_t>(random());
    };
    ColorKeySet first, second;
    std::set<uint32_t> expectedFirst, all;
    for (int i = 0; i < 100000; ++i) {
        uint32_t key = draw();
        EXPECT_EQ(first.insert(key), expectedFirst.insert(key).second);
        all.insert(key);
        uint32_t other = draw();
        second.insert(other);
        all.insert(other);
    }
    EXPECT_EQ(first.size(), expectedFirst.size());
    first.insert(second);
    EXPECT_EQ(first.size(), all.size());
    for (uint32_t key : all) ASSERT_TRUE(first.contains(key)) << key;
}

}  // namespace
