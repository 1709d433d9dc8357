/*
 * Pins CorpusSample to exact index lists for given counts, sample sizes and seeds, and checks that
 * pick returns the chosen items in index order.
 */
#include "SkinKit/Tooling/CorpusSample.h"

#include <gtest/gtest.h>

using SkinKit::CorpusSample;

TEST(CorpusSample, IndicesFollowSplitMix64AndFisherYates)
{
    struct Case {
        qint64 count;
        qint64 n;
        std::uint64_t seed;
        std::vector<qint64> expected;
    };
    // Drawn indices come back sorted. A sample of n at or above count yields every index, while n
    // of zero or below, or a count of zero, yields none.
    const Case cases[] = {
        {10, 3, 42, {0, 5, 9}},
        {10, 3, 0, {2, 3, 6}},
        {100, 5, 42, {1, 14, 65, 91, 99}},
        {10, 3, 18446744073709551615ULL, {2, 3, 4}},
        {5, 5, 7, {0, 1, 2, 3, 4}},
        {5, 7, 123, {0, 1, 2, 3, 4}},
        {5, 0, 1, {}},
        {5, -3, 1, {}},
        {0, 3, 1, {}},
        {0, 0, 1, {}},
        {1, 0, 1, {}},
        {1, 1, 1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.n << " " << c.seed);
        EXPECT_EQ(CorpusSample::indices(c.count, c.n, c.seed), c.expected);
    }
}

TEST(CorpusSample, PickKeepsTheItemsInIndexOrder)
{
    const QList<QString> items {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    // Uses the same count, n and seed as the first index case, which gave {0, 5, 9}, so pick
    // returns a, f and j.
    EXPECT_EQ(CorpusSample::pick(items, 3, 42), (QList<QString> {"a", "f", "j"}));
}
