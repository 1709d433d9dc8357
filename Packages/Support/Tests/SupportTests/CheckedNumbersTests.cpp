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
    EXPECT_EQ(checkedInt<int>(c.value, -10, 10), c.checked) << c.id;
    EXPECT_EQ(roundedInt<int>(c.value, -10, 10), c.rounded) << c.id;
    EXPECT_EQ(exactInt<int>(c.value, -10, 10), c.exact) << c.id;
}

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
    EXPECT_EQ(checkedInt<std::int64_t>(1e30), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(checkedInt<std::int64_t>(-1e30), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(checkedInt<std::uint8_t>(-5.0), std::uint8_t{0});
    EXPECT_EQ(exactInt<std::int64_t>(9007199254740992.0), std::int64_t{9007199254740992});
}

} // namespace
