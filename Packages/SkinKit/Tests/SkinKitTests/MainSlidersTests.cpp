/*
 * Checks the geometry helpers in MainSliders: each slider's travel, how a fraction maps to a thumb
 * x and a pointer x maps back to a fraction, and which background frame a volume or balance value
 * picks. It also covers the 15 px frame pitch, balance snapping and its fraction mapping, the
 * shade thumbs and segments, and the sprite names and frames of the toggle buttons. NaN and
 * infinite inputs are fed in to show that they clamp to an end.
 */
#include "QtPrinting.h"

#include "SkinKit/Layout/MainSliders.h"
#include "SkinKit/Sprites/SkinSprites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace SkinKit;
using Support::allCases;
using Toggle = MainSliders::Toggle;

namespace {
// Used to show that NaN and infinite inputs fall back to an end of the range and never give an
// unclamped result.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
} // namespace

TEST(MainSliders, TravelIsTrackLessThumbExceptForVolume)
{
    for (const MainSliders::Slider& slider :
         {MainSliders::balance, MainSliders::position, MainSliders::shadePosition,
          MainSliders::eqShadeVolume, MainSliders::eqShadeBalance})
        EXPECT_EQ(slider.travel, slider.size.width() - slider.thumbSize.width());
    // Volume is the one slider whose travel is not its track width minus its thumb width.
    EXPECT_EQ(MainSliders::volume.travel, 51);
}

TEST(MainSliders, ThumbAndPointerMappings)
{
    // Fractions clamp to 0..1 and NaN counts as 0, so volume runs from 107 to 107 + 51 = 158. For
    // position, 126 and 147 at 0.5 and 0.6 fit an origin of 16 and a travel of 219, where 0.5 ×
    // 219 = 109.5 rounds to 110.
    EXPECT_EQ(MainSliders::volume.thumbX(1), 158);
    EXPECT_EQ(MainSliders::volume.thumbX(7), 158);
    EXPECT_EQ(MainSliders::volume.thumbX(-1), 107);
    EXPECT_EQ(MainSliders::volume.thumbX(notANumber), 107);
    EXPECT_EQ(MainSliders::position.thumbX(0.5), 126);   // 109.5 rounds away from zero
    EXPECT_EQ(MainSliders::position.thumbX(0.6), 147);

    // A pointer at x 114 gives 0, and 25.5 px further, half of the 51 px travel, gives 0.5.
    // Pointer positions outside the track, and NaN, clamp.
    EXPECT_EQ(MainSliders::volume.fractionForPointerX(114), 0);
    EXPECT_EQ(MainSliders::volume.fractionForPointerX(-1000), 0);
    EXPECT_EQ(MainSliders::volume.fractionForPointerX(1000), 1);
    EXPECT_DOUBLE_EQ(MainSliders::volume.fractionForPointerX(114 + 25.5), 0.5);
    EXPECT_EQ(MainSliders::volume.fractionForPointerX(notANumber), 0);

    MainSliders::Slider flat = MainSliders::volume;
    // A zero travel yields 0 instead of dividing by zero, and since Slider equality includes
    // travel, the copy no longer equals volume.
    flat.travel = 0;
    EXPECT_EQ(flat.fractionForPointerX(500), 0);
    EXPECT_NE(flat, MainSliders::volume);
}

TEST(MainSliders, BackgroundFrames)
{
    struct Case {
        float value;
        int volume;
        int balance;
    };
    // Frames run from 0 to 27. Volume clamps negative values to 0, while balance uses the
    // magnitude, so -1 gives 27. Frame 1 begins between 1.4/28 and 1.6/28. Values above 1 give 27,
    // and NaN or infinite values give 0.
    const Case cases[] = {
        {0, 0, 0},          {0.5f, 13, 13}, {1, 27, 27},  {-1, 0, 27}, {-0.5f, 0, 13},
        {1.4f / 28, 0, 1},  {1.6f / 28, 1, 1}, {5, 27, 27},
        {float(notANumber), 0, 0}, {float(inf), 0, 0}, {-float(inf), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MainSliders::volumeFrame(c.value), c.volume) << c.value;
        EXPECT_EQ(MainSliders::balanceFrame(c.value), c.balance) << c.value;
    }
}

TEST(MainSliders, FrameRectsFollowTheFifteenPixelPitch)
{
    const Sprite& background = SkinSprites::byName().value("MAIN_VOLUME_BACKGROUND").sprite;
    // Frame n starts 15 × n below the rect's top and is 13 high: frame 27 starts at y 405, and in
    // the rect at y 2, frame 2 starts at 2 + 30 = 32. Negative frames are not clamped.
    EXPECT_EQ(MainSliders::frameRect(background, 0), QRectF(0, 0, 68, 13));
    EXPECT_EQ(MainSliders::frameRect(background, 27), QRectF(0, 405, 68, 13));
    EXPECT_EQ(MainSliders::frameRect(QRectF(9, 2, 38, 420), 2), QRectF(9, 32, 38, 13));
    EXPECT_EQ(MainSliders::frameRect(QRectF(9, 2, 38, 420), -1), QRectF(9, -13, 38, 13));
}

TEST(MainSliders, BalanceMappings)
{
    // A balance whose magnitude is below 0.25 snaps to 0; 0.25 itself is kept.
    EXPECT_EQ(MainSliders::snappedBalance(0.24f), 0);
    EXPECT_EQ(MainSliders::snappedBalance(-0.24f), 0);
    EXPECT_EQ(MainSliders::snappedBalance(-0.25f), -0.25f);
    EXPECT_EQ(MainSliders::snappedBalance(1), 1);

    // A fraction f maps to 2f − 1 clamped to −1..1, so 0.75 gives 0.5 and NaN gives −1; the
    // inverse, (b + 1) / 2, clamps to 0..1.
    EXPECT_EQ(MainSliders::balanceForFraction(0.5), 0);
    EXPECT_EQ(MainSliders::balanceForFraction(0), -1);
    EXPECT_EQ(MainSliders::balanceForFraction(-3), -1);
    EXPECT_EQ(MainSliders::balanceForFraction(0.75), 0.5f);
    EXPECT_EQ(MainSliders::balanceForFraction(4), 1);
    EXPECT_EQ(MainSliders::balanceForFraction(notANumber), -1);

    EXPECT_EQ(MainSliders::fractionForBalance(-2), 0);
    EXPECT_EQ(MainSliders::fractionForBalance(2), 1);
    EXPECT_EQ(MainSliders::fractionForBalance(0), 0.5);
    EXPECT_EQ(MainSliders::fractionForBalance(0.5f), 0.75);
}

TEST(MainSliders, ShadeThumbsAndSegments)
{
    // The left thumb is used up to 0.33 and the right thumb from 0.66, with the plain thumb in
    // between.
    EXPECT_EQ(MainSliders::shadePositionThumbName(0.33), "MAIN_SHADE_POSITION_THUMB_LEFT");
    EXPECT_EQ(MainSliders::shadePositionThumbName(0.34), "MAIN_SHADE_POSITION_THUMB");
    EXPECT_EQ(MainSliders::shadePositionThumbName(0.65), "MAIN_SHADE_POSITION_THUMB");
    EXPECT_EQ(MainSliders::shadePositionThumbName(0.66), "MAIN_SHADE_POSITION_THUMB_RIGHT");

    using Segment = MainSliders::ShadeSegment;
    // Segment bounds are half-open: 0.25 already falls in the center segment and 0.75 already in
    // the right one.
    EXPECT_EQ(MainSliders::shadeSegment(0.2499), Segment::left);
    EXPECT_EQ(MainSliders::shadeSegment(0.25), Segment::center);
    EXPECT_EQ(MainSliders::shadeSegment(0.7499), Segment::center);
    EXPECT_EQ(MainSliders::shadeSegment(0.75), Segment::right);
}

TEST(MainSliders, ToggleSpriteNamesAreInTheSpriteTable)
{
    // The suffix order differs between toggles (DEPRESSED_SELECTED for playlist,
    // SELECTED_DEPRESSED for repeat), so names must match the sprite table rather than a single
    // pattern.
    EXPECT_EQ(MainSliders::spriteName(Toggle::playlist, true, true),
              "MAIN_PLAYLIST_BUTTON_DEPRESSED_SELECTED");
    EXPECT_EQ(MainSliders::spriteName(Toggle::repeatAll, true, true),
              "MAIN_REPEAT_BUTTON_SELECTED_DEPRESSED");
    EXPECT_EQ(MainSliders::spriteName(Toggle::shuffle, false, false), "MAIN_SHUFFLE_BUTTON");
    EXPECT_EQ(MainSliders::spriteName(Toggle::equalizer, false, true), "MAIN_EQ_BUTTON_DEPRESSED");
    EXPECT_EQ(MainSliders::spriteName(Toggle::equalizer, true, false), "MAIN_EQ_BUTTON_SELECTED");

    // Every state of every toggle names a sprite of its frame's size.
    for (Toggle toggle : allCases<Toggle>) {
        const MainSliders::ToggleFrame frame = MainSliders::frame(toggle);
        for (bool selected : {false, true}) {
            for (bool pressed : {false, true}) {
                const QString name = MainSliders::spriteName(toggle, selected, pressed);
                // Checked with ASSERT so that `value` is never read for a missing name; each of
                // the four states of each toggle must have a sprite whose size equals the toggle's
                // frame.
                ASSERT_TRUE(SkinSprites::byName().contains(name)) << name.toStdString();
                const Sprite& sprite = SkinSprites::byName().value(name).sprite;
                EXPECT_EQ(QSizeF(sprite.rect().size()), frame.size) << name.toStdString();
            }
        }
    }
    // The frame for shuffle is the origin (164, 89) and the size 47 x 15.
    EXPECT_EQ(MainSliders::frame(Toggle::shuffle),
              (MainSliders::ToggleFrame{{164, 89}, {47, 15}}));
}
