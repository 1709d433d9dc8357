/*
 * Tests converting doubles to integers. checkedInt truncates toward zero and clamps to the bounds,
 * roundedInt rounds halves away from zero and clamps, and exactInt gives nullopt unless the value
 * is whole and within bounds. All three give nullopt for NaN. Without bounds, the limits are those
 * of the target type. checkedSum gives nullopt only when the sum overflows.
 */
#include "Support/CheckedNumbers.h"

#include <gtest/gtest.h>

#include <limits>

using Support::checkedInt;
using Support::exactInt;
using Support::roundedInt;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct Case {
    const char* id;
    double value;
    std::optional<int> checked;
    std::optional<int> rounded;
    std::optional<int> exact;
};

class CheckedNumbersTest : public testing::TestWithParam<Case> {};

TEST_P(CheckedNumbersTest, convertsWithinMinusTenToTen)
{
    const Case& c = GetParam();
    // With bounds -10 to 10, 3.7 gives 3 checked and 4 rounded, and infinity clamps to 10 but has
    // no exact value.
    EXPECT_EQ(checkedInt<int>(c.value, -10, 10), c.checked) << c.id;
    EXPECT_EQ(roundedInt<int>(c.value, -10, 10), c.rounded) << c.id;
    EXPECT_EQ(exactInt<int>(c.value, -10, 10), c.exact) << c.id;
}

// Rows are value, then checked, rounded and exact results; 2.5 shows rounding away from zero (3)
// against truncation (2).
INSTANTIATE_TEST_SUITE_P(Table, CheckedNumbersTest, testing::Values(
    Case{"nan", nan, std::nullopt, std::nullopt, std::nullopt},
    Case{"plusInfinity", inf, 10, 10, std::nullopt},
    Case{"minusInfinity", -inf, -10, -10, std::nullopt},
    Case{"hugeAboveInt64", 1e300, 10, 10, std::nullopt},
    Case{"inside", 3.0, 3, 3, 3},
    Case{"fractionTruncates", 3.7, 3, 4, std::nullopt},
    Case{"negativeFraction", -3.7, -3, -4, std::nullopt},
    Case{"half", 2.5, 2, 3, std::nullopt},
    Case{"edgeHigh", 10.0, 10, 10, 10},
    Case{"justAbove", 11.0, 10, 10, std::nullopt}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.id); });

TEST(CheckedNumbers, fullRangeOfInt64SurvivesExtremes)
{
    // With no bounds given, 1e30 clamps to the int64 maximum and -5 to the uint8 minimum of 0.
    EXPECT_EQ(checkedInt<std::int64_t>(1e30), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(checkedInt<std::int64_t>(-1e30), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(checkedInt<std::uint8_t>(-5.0), std::uint8_t{0});
    // 2^53 is still exactly representable as a double, so it converts exactly.
    EXPECT_EQ(exactInt<std::int64_t>(9007199254740992.0), std::int64_t{9007199254740992});
}

} // namespace

namespace {

struct EdgeCase {
    const char* id;
    double value;
    std::optional<std::int64_t> exact;
};

class ExactInt64Edges : public testing::TestWithParam<EdgeCase> {};

TEST_P(ExactInt64Edges, convertsOnlyWhatInt64Holds)
{
    EXPECT_EQ(exactInt<std::int64_t>(GetParam().value), GetParam().exact) << GetParam().id;
}

constexpr double twoTo53 = 9007199254740992.0;
// 2^63 is exact as a double but one past the int64 maximum. Doubles are 1024 apart just below it
// and 2048 apart below -2^63, so the table's neighbours are the nearest doubles on each side.
constexpr double twoTo63 = 9223372036854775808.0;

INSTANTIATE_TEST_SUITE_P(Table, ExactInt64Edges, testing::Values(
    EdgeCase{"plusTwoTo53", twoTo53, std::int64_t{9007199254740992}},
    EdgeCase{"minusTwoTo53", -twoTo53, std::int64_t{-9007199254740992}},
    EdgeCase{"largestDoubleBelowTwoTo63", twoTo63 - 1024.0, std::int64_t{9223372036854774784}},
    EdgeCase{"twoTo63", twoTo63, std::nullopt},
    EdgeCase{"minusTwoTo63", -twoTo63, std::numeric_limits<std::int64_t>::min()},
    EdgeCase{"belowMinusTwoTo63", -twoTo63 - 2048.0, std::nullopt}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.id); });

TEST(CheckedNumbers, checkedSumRefusesOnlyWhatOverflows)
{
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(Support::checkedSum<std::int64_t>(max - 1, 1), max);
    EXPECT_EQ(Support::checkedSum<std::int64_t>(max, 1), std::nullopt);
    EXPECT_EQ(Support::checkedSum<std::int64_t>(min, -1), std::nullopt);
    // min + max is -1 and does not overflow.
    EXPECT_EQ(Support::checkedSum<std::int64_t>(min, max), std::int64_t{-1});
    // 200 + 56 = 256 is past the uint8 maximum of 255.
    EXPECT_EQ(Support::checkedSum<std::uint8_t>(200, 56), std::nullopt);
}

TEST(CheckedNumbers, exactIntKeepsTheGivenBoundsAndUnsignedEdges)
{
    EXPECT_EQ(exactInt<std::uint64_t>(18446744073709551616.0), std::nullopt); // 2^64
    EXPECT_EQ(exactInt<std::uint64_t>(-1.0), std::nullopt);
    // 2^64 - 2048, the largest double below 2^64, fits a uint64 exactly.
    EXPECT_EQ(exactInt<std::uint64_t>(18446744073709549568.0), std::uint64_t{18446744073709549568u});
    // Explicit bounds apply even when the type itself could hold the value.
    EXPECT_EQ(exactInt<std::int64_t>(twoTo63 - 1024.0, 0, 100), std::nullopt);
    EXPECT_EQ(exactInt<std::int32_t>(2147483648.0), std::nullopt);
    // For int32, 2^31 is one past the maximum, while -2^31 is exactly the minimum.
    EXPECT_EQ(exactInt<std::int32_t>(-2147483648.0), std::numeric_limits<std::int32_t>::min());
}

} // namespace
