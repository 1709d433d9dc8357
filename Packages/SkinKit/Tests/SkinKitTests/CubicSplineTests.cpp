/*
 * Checks CubicSpline::interpolate, which returns the curve sampled at each integer x from 0 to the
 * last knot, so knots ending at 10 give 11 samples. Fewer than two knots or lists of different
 * lengths return the values unchanged, and a last knot left of zero or not finite returns nothing.
 */
#include "SkinKit/Rendering/CubicSpline.h"

#include <gtest/gtest.h>
#include <limits>

using SkinKit::CubicSpline;

namespace {

TEST(CubicSpline, TooFewKnotsOrMismatchedListsReturnTheValues)
{
    EXPECT_EQ(CubicSpline::interpolate({5}, {7}), std::vector<double>{7});
    EXPECT_EQ(CubicSpline::interpolate({}, {}), std::vector<double>{});
    EXPECT_EQ(CubicSpline::interpolate({0, 10}, {1, 2, 3}), (std::vector<double>{1, 2, 3}));
}

TEST(CubicSpline, TwoKnotsGiveSamplesEndingOnTheKnots)
{
    // Example: halfway between the knots, 4 + 5 × (9 − 4) / 10 = 6.5.
    const std::vector<double> samples = CubicSpline::interpolate({0, 10}, {4, 9});
    ASSERT_EQ(samples.size(), 11u);
    EXPECT_DOUBLE_EQ(samples.front(), 4);
    EXPECT_DOUBLE_EQ(samples.back(), 9);
    EXPECT_DOUBLE_EQ(samples[5], 6.5);  // a natural spline through two knots is a line
}

TEST(CubicSpline, PassesThroughEveryKnot)
{
    const std::vector<double> xs{0, 12, 24, 36, 48};
    const std::vector<double> ys{9, 0, 18, 3, 9};
    const std::vector<double> samples = CubicSpline::interpolate(xs, ys);
    ASSERT_EQ(samples.size(), 49u);
    for (std::size_t i = 0; i < xs.size(); ++i)
        EXPECT_NEAR(samples[std::size_t(xs[i])], ys[i], 1e-9) << "knot " << i;
}

TEST(CubicSpline, KnotsOnALineGiveTheLine)
{
    // All four knots lie on y = 1 + 2x, so the spline must give that line at each of the 13
    // samples.
    const std::vector<double> samples = CubicSpline::interpolate({0, 3, 7, 12}, {1, 7, 15, 25});
    ASSERT_EQ(samples.size(), 13u);
    for (std::size_t x = 0; x < samples.size(); ++x)
        EXPECT_NEAR(samples[x], 1 + 2 * double(x), 1e-9) << "x " << x;
}

TEST(CubicSpline, SamplingStartsAtZeroEvenWhenTheFirstKnotIsFurtherRight)
{
    // Knots (2, 3) and (4, 5) have slope 1, so going two steps back from x = 2 gives 1 at x = 0.
    const std::vector<double> samples = CubicSpline::interpolate({2, 4}, {3, 5});
    ASSERT_EQ(samples.size(), 5u);
    EXPECT_DOUBLE_EQ(samples[0], 1);  // the first segment extended to the left
    EXPECT_DOUBLE_EQ(samples[4], 5);
}

TEST(CubicSpline, ALastKnotLeftOfZeroOrNotFiniteGivesNothing)
{
    EXPECT_TRUE(CubicSpline::interpolate({-10, -2}, {1, 2}).empty());
    EXPECT_TRUE(
        CubicSpline::interpolate({0, std::numeric_limits<double>::infinity()}, {1, 2}).empty());
}

} // namespace
