// The server cursor's sets of code hashes, against a plain set: the sorted
// store is merged in place from the back, and its directory of buckets moved
// by every merge, so a slip there loses or invents codes.

#include "platform/dao/pg/KeySet.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_set>

namespace brimora::dao::pg {
namespace {

TEST(KeySet, AnswersAsAPlainSetThroughManyMerges)
{
    struct Case {
        const char* name;
        std::uint64_t (*hash)(std::mt19937_64& random, std::uint64_t i);
        std::uint64_t count;
    };
    const Case cases[] = {
        {"uniform", [](std::mt19937_64& random, std::uint64_t) { return random(); }, 400000},
        // Few buckets, many hashes each: runs within one bucket are long.
        {"crowded buckets",
         [](std::mt19937_64& random, std::uint64_t) { return (random() % 3) << 62 | (random() >> 20); }, 300000},
        // The extremes of the range and neighbours that differ in the lowest bits.
        {"edges", [](std::mt19937_64&, std::uint64_t i) { return i % 2 ? ~std::uint64_t{0} - i * 2 : i * 2; }, 200000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937_64 random(7);
        KeySet set;
        std::unordered_set<std::uint64_t> plain;
        for (std::uint64_t i = 0; i < c.count; ++i) {
            // Stored with the lowest bit set: the plain set compares the same way.
            const std::uint64_t h = c.hash(random, i);
            set.insert(h);
            plain.insert(h | 1u);
            if (i % 997 == 0)
                set.insert(h); // a repeat changes nothing
        }
        EXPECT_EQ(set.size(), plain.size());
        std::size_t missing = 0;
        for (std::uint64_t h : plain)
            missing += set.contains(h) ? 0 : 1;
        EXPECT_EQ(missing, 0u);
        std::size_t invented = 0;
        std::mt19937_64 other(99);
        for (int k = 0; k < 200000; ++k) {
            const std::uint64_t h = c.hash(other, static_cast<std::uint64_t>(k) + c.count);
            if (set.contains(h) != (plain.count(h | 1u) == 1))
                ++invented;
        }
        EXPECT_EQ(invented, 0u);
        set.clear();
        EXPECT_EQ(set.size(), 0u);
        EXPECT_FALSE(set.contains(*plain.begin()));
    }
}

TEST(HashSet, InsertTellsARepeatAndResetEmpties)
{
    HashSet set;
    EXPECT_TRUE(set.insert(42));
    EXPECT_FALSE(set.insert(42));
    EXPECT_FALSE(set.insert(43)); // the same once the lowest bit is set
    EXPECT_TRUE(set.insert(0));
    for (std::uint64_t i = 1; i < 5000; ++i)
        set.insert(i << 20);
    EXPECT_TRUE(set.contains(42));
    EXPECT_TRUE(set.contains(4999u << 20));
    set.reset();
    EXPECT_EQ(set.size(), 0u);
    EXPECT_FALSE(set.contains(42));
    EXPECT_TRUE(set.insert(42));
}

} // namespace
} // namespace brimora::dao::pg
