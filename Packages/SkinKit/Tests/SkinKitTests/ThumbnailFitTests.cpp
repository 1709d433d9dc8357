/*
 * Runs ThumbnailFit::fit over a table of cases for the 275 x 116 main window. Each case gives a
 * maximum size, a minimum size and a display scale. It expects an integer render scale, the
 * context size, where the window image sits in that context, and whether the image is smoothed.
 */
#include "SkinKit/Pages/ThumbnailFit.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using SkinKit::ThumbnailFit;

namespace {

const QSizeF mainWindow(275, 116);
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct FitCase {
    const char* id;
    QSizeF maximum;
    QSizeF minimum;
    double scale;
    ThumbnailFit::Result expected;
};

// Lets gtest name a failing parameter by its id instead of dumping its bytes.
void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.id;
}

class ThumbnailFitCases : public testing::TestWithParam<FitCase> {};

TEST_P(ThumbnailFitCases, PlacesTheWindow)
{
    const FitCase& c = GetParam();
    const ThumbnailFit::Result result = ThumbnailFit::fit(c.maximum, c.minimum, c.scale, mainWindow);
    EXPECT_EQ(result.renderScale, c.expected.renderScale);
    EXPECT_EQ(result.smooth, c.expected.smooth);
    EXPECT_DOUBLE_EQ(result.contextSize.width(), c.expected.contextSize.width());
    EXPECT_DOUBLE_EQ(result.contextSize.height(), c.expected.contextSize.height());
    EXPECT_DOUBLE_EQ(result.imageRect.x(), c.expected.imageRect.x());
    EXPECT_DOUBLE_EQ(result.imageRect.y(), c.expected.imageRect.y());
    EXPECT_DOUBLE_EQ(result.imageRect.width(), c.expected.imageRect.width());
    EXPECT_DOUBLE_EQ(result.imageRect.height(), c.expected.imageRect.height());
}

// At scale 2 within 512 points, render scale 3 gives 825 px, or 412.5 x 174 points. A 64-point box
// takes a smoothed reduction 64 wide and 27 tall, centred at y (64 - 27) / 2 = 18.5. A huge
// maximum stops at render scale 16, which is 4400 px, or 2200 points at scale 2. Zero, negative,
// NaN and infinite scales count as 1. Zero or non-finite maxima shrink to one point.
INSTANTIATE_TEST_SUITE_P(
    ThumbnailFit, ThumbnailFitCases,
    testing::Values(
        FitCase{"sharpAtThreeOnRetina", {512, 512}, {0, 0}, 2,
                {3, {412.5, 174}, {0, 0, 412.5, 174}, false}},
        FitCase{"reducedInsideMinimum", {64, 64}, {64, 64}, 1,
                {1, {64, 64}, {0, 18.5, 64, 27}, true}},
        FitCase{"exactFitAtOne", {275, 116}, {0, 0}, 1,
                {1, {275, 116}, {0, 0, 275, 116}, false}},
        FitCase{"exactFitAtTwo", {275, 116}, {0, 0}, 2,
                {2, {275, 116}, {0, 0, 275, 116}, false}},
        FitCase{"zeroScaleCountsAsOne", {275, 116}, {0, 0}, 0,
                {1, {275, 116}, {0, 0, 275, 116}, false}},
        FitCase{"negativeScaleCountsAsOne", {275, 116}, {0, 0}, -1,
                {1, {275, 116}, {0, 0, 275, 116}, false}},
        FitCase{"nanScaleCountsAsOne", {275, 116}, {0, 0}, nan,
                {1, {275, 116}, {0, 0, 275, 116}, false}},
        FitCase{"zeroMaximumIsOnePoint", {0, 0}, {0, 0}, 1, {1, {1, 1}, {0, 0, 1, 1}, true}},
        FitCase{"nanAndInfiniteMaximumIsOnePoint", {nan, inf}, {nan, -5}, 1,
                {1, {1, 1}, {0, 0, 1, 1}, true}},
        FitCase{"minimumWiderOnlyCentresHorizontally", {275, 116}, {300, 50}, 1,
                {1, {300, 116}, {12.5, 0, 275, 116}, false}},
        FitCase{"hugeMaximumIsCapped", {100000, 100000}, {0, 0}, 1,
                {16, {4400, 1856}, {0, 0, 4400, 1856}, false}},
        FitCase{"hugeMaximumOnRetinaIsCapped", {100000, 100000}, {0, 0}, 2,
                {16, {2200, 928}, {0, 0, 2200, 928}, false}},
        FitCase{"infiniteScaleCountsAsOne", {550, 232}, {0, 0}, inf,
                {2, {550, 232}, {0, 0, 550, 232}, false}}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.id); });

} // namespace
