/*
 * Tests EQLayout's pure mappings between pointer positions, band indices, slider values from 0 to
 * 100, gains and sprite frames, including how out-of-range values, NaN and infinities are clamped.
 */
#include "QtPrinting.h"

#include "SkinKit/Layout/EQLayout.h"

#include <gtest/gtest.h>

#include <limits>

using namespace SkinKit;

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
} // namespace

TEST(EQLayout, BandUnderThePointer)
{
    struct Case {
        double x;
        int band;
    };
    // Bands are 18 apart from x 78, so 95.9 is still band 0 and 96 is band 1. Points left of the
    // strip give 0 and points right of it give 9; NaN and both infinities give 0, while the finite
    // 1e300 gives 9.
    const Case cases[] = {
        {78, 0},  {95.9, 0}, {96, 1},       {253, 9},       {400, 9},
        {10, 0},  {notANumber, 0},  {inf, 0}, {-inf, 0}, {1e300, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EQLayout::bandIndexAtX(c.x), c.band) << c.x;
    EXPECT_EQ(EQLayout::bandOrigin(0), QPointF(78, 38));
    EXPECT_EQ(EQLayout::bandOrigin(9), QPointF(240, 38));
    // Band 9 starts at 78 + 9 × 18 = 240, and 240 + 14 reaches the strip's right edge.
    EXPECT_EQ(EQLayout::bandOrigin(9).x() + EQLayout::bandSize.width(), EQLayout::bandStrip.right());
}

TEST(EQLayout, GainAndValueMappings)
{
    // Gain ±12 maps linearly onto values 0 to 100, clamped at both ends, so gain 6 is 50 + 25 = 75
    // and ±20 lands at the ends; NaN reads back as −12. Values strictly within 5 of 50 snap to 50,
    // while 45 and 55 stay.
    EXPECT_EQ(EQLayout::valueForGain(0), 50);
    EXPECT_EQ(EQLayout::valueForGain(20), 100);
    EXPECT_EQ(EQLayout::valueForGain(-20), 0);
    EXPECT_EQ(EQLayout::valueForGain(6), 75);
    EXPECT_EQ(EQLayout::gainForValue(100), 12);
    EXPECT_EQ(EQLayout::gainForValue(150), 12);
    EXPECT_EQ(EQLayout::gainForValue(-3), -12);
    EXPECT_EQ(EQLayout::gainForValue(75), 6);
    EXPECT_EQ(EQLayout::gainForValue(notANumber), -12);

    EXPECT_EQ(EQLayout::snapped(45.1), 50);
    EXPECT_EQ(EQLayout::snapped(54.9), 50);
    EXPECT_EQ(EQLayout::snapped(45), 45);
    EXPECT_EQ(EQLayout::snapped(55), 55);
}

TEST(EQLayout, FramesAndThumbPositions)
{
    struct Case {
        double value;
        int frame;
        double thumbY;
    };
    // Values map to 28 frames (0 to 27) and thumb offsets 0 to 51, top at 100; NaN gives frame 0
    // at the bottom.
    const Case cases[] = {
        {100, 27, 0}, {50, 14, 25}, {0, 0, 51},   {-5, 0, 51},  {150, 27, 0},
        {notANumber, 0, 51}, {inf, 0, 0},            {-inf, 0, 51},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EQLayout::frameForValue(c.value), c.frame) << c.value;
        EXPECT_EQ(EQLayout::thumbYForValue(c.value), c.thumbY) << c.value;
    }

    const QRectF background(13, 164, 209, 129);
    // Frames 0 to 13 fill the first row at 15-point steps (13 + 13 × 15 = 208), and frames 14 to
    // 27 the row 65 lower.
    EXPECT_EQ(EQLayout::bandFrameRect(background, 0), QRectF(13, 164, 14, 63));
    EXPECT_EQ(EQLayout::bandFrameRect(background, 13), QRectF(208, 164, 14, 63));
    EXPECT_EQ(EQLayout::bandFrameRect(background, 14), QRectF(13, 229, 14, 63));
    EXPECT_EQ(EQLayout::bandFrameRect(background, 27), QRectF(208, 229, 14, 63));
}

TEST(EQLayout, PointerHoldsTheThumbByItsMiddle)
{
    struct Case {
        double y;
        double value;
    };
    // The pointer holds the thumb 5.5 below its top, across 51 points: y 5.5 reads 100, y 56.5
    // reads 0, and y 31 reads 100 − 25.5 / 51 × 100 = 50. Points beyond either end clamp, and NaN
    // reads 100.
    const Case cases[] = {{5.5, 100}, {0, 100}, {56.5, 0}, {80, 0}, {31, 50}, {notANumber, 100}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(EQLayout::valueForPointerY(c.y), c.value) << c.y;
    // A value shown at its thumb position reads back from the thumb's middle.
    for (double value : {0.0, 25.0, 50.0, 100.0})
        EXPECT_NEAR(EQLayout::valueForPointerY(EQLayout::thumbYForValue(value) + 5.5), value, 2);
}
