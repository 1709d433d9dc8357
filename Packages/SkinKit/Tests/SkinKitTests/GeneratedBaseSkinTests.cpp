/*
 * Checks the fallback sheets that GeneratedBaseSkin draws when no skin supplies them: which sheet
 * names exist, their sizes, and exact pixel colours at chosen points of the digits, glyphs,
 * bevelled backgrounds and buttons. Each sheet is fetched by name through `image`, and `size`
 * answers for a name without drawing. The last test shows that concurrent `image` calls for one
 * name all return the same shared image data.
 */
#include "SkinKit/Sprites/GeneratedBaseSkin.h"
#include "SkinKit/Sprites/SkinSprites.h"

#include <QSet>
#include <gtest/gtest.h>
#include <thread>

using namespace SkinKit;

namespace {

// Expected colours are compared as exact QRgb values, so any change to the generator's palette
// must be repeated here.
const QRgb green = qRgb(0, 230, 0);
const QRgb black = qRgb(0, 0, 0);
const QRgb canvas = qRgb(40, 40, 48);
const QRgb raised = qRgb(150, 150, 160);
const QRgb pressed = qRgb(120, 120, 130);
const QRgb background = qRgb(60, 60, 70);
const QRgb light = qRgb(220, 220, 230);
const QRgb dark = qRgb(70, 70, 80);

} // namespace

TEST(GeneratedBaseSkin, SheetNamesAndSizes)
{
    // Names come back sorted alphabetically; BALANCE is not among them, which is why its image is
    // null further down.
    EXPECT_EQ(GeneratedBaseSkin::sheetNames(),
              (QStringList{"CBUTTONS", "EQMAIN", "MAIN", "MONOSTER", "NUMBERS", "PLAYPAUS", "PLEDIT",
                           "POSBAR", "SHUFREP", "TEXT", "TITLEBAR", "VOLUME"}));
    const QMap<QString, QSize> sizes = {
        {"CBUTTONS", {136, 36}}, {"EQMAIN", {275, 315}}, {"MAIN", {275, 116}},  {"MONOSTER", {56, 24}},
        {"NUMBERS", {90, 13}},   {"PLAYPAUS", {48, 9}},  {"PLEDIT", {280, 186}}, {"POSBAR", {307, 10}},
        {"SHUFREP", {92, 85}},   {"TEXT", {155, 18}},    {"TITLEBAR", {344, 86}}, {"VOLUME", {68, 433}},
    };
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        EXPECT_EQ(GeneratedBaseSkin::size(it.key()), *it) << it.key().toStdString();
        EXPECT_EQ(GeneratedBaseSkin::image(it.key()).size(), *it) << it.key().toStdString();
    }
    // An unknown name still gets a 1x1 size but a null image, so callers cannot use `size` alone
    // to tell whether a sheet exists.
    EXPECT_EQ(GeneratedBaseSkin::size("NOPE"), QSize(1, 1));
    EXPECT_TRUE(GeneratedBaseSkin::image("NOPE").isNull());
    EXPECT_TRUE(GeneratedBaseSkin::image("BALANCE").isNull());
}

TEST(GeneratedBaseSkin, SevenSegmentDigits)
{
    const QImage numbers = GeneratedBaseSkin::image("NUMBERS");
    ASSERT_EQ(numbers.format(), QImage::Format_ARGB32_Premultiplied);
    // NUMBERS is 90 px wide with a 9 px pitch per cell; the cell starting at x 72 must light rows
    // 0, 6 and 12 across x 73–79 and column 79 on rows 1–5, while its first column (x 72) stays
    // black.
    for (int x = 73; x <= 79; ++x) {
        EXPECT_EQ(numbers.pixel(x, 0), green) << x;
        EXPECT_EQ(numbers.pixel(x, 6), green) << x;
        EXPECT_EQ(numbers.pixel(x, 12), green) << x;
    }
    for (int y = 1; y <= 5; ++y)
        EXPECT_EQ(numbers.pixel(79, y), green) << y;
    EXPECT_EQ(numbers.pixel(72, 0), black);
    // DIGIT_1 lights only column 16, rows 1–5 and 7–11.
    for (int y = 0; y < 13; ++y)
        for (int x = 9; x < 18; ++x) {
            // Cell 1 spans x 9–17, so column 16 is its eighth column; row 6 is the middle segment
            // and stays dark for this glyph.
            const bool lit = x == 16 && ((y >= 1 && y <= 5) || (y >= 7 && y <= 11));
            EXPECT_EQ(numbers.pixel(x, y), lit ? green : black) << x << "," << y;
        }
}

TEST(GeneratedBaseSkin, TextSheetDrawsUpperCaseGlyphs)
{
    const QImage text = GeneratedBaseSkin::image("TEXT");
    ASSERT_EQ(text.size(), QSize(155, 18));
    EXPECT_EQ(text.pixel(154, 17), black);
    bool spaceBlack = true;
    bool aHasGreen = false;
    // Scans the 5x6 top-left corner of two cells: the one at x 0 needs at least one green pixel,
    // and the one at x 150 (the last 5 px of the 155 px sheet) must be entirely black.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 5; ++x) {
            spaceBlack = spaceBlack && text.pixel(150 + x, y) == black;
            aHasGreen = aHasGreen || text.pixel(x, y) == green;
        }
    EXPECT_TRUE(spaceBlack);
    EXPECT_TRUE(aHasGreen);
}

TEST(GeneratedBaseSkin, MainIsOneBevelledBackground)
{
    const QImage main = GeneratedBaseSkin::image("MAIN");
    // Interior pixels are the background, the top row and left column are light, and the bottom
    // row and right column are dark; both mixed corners, (274, 0) and (0, 115), come out dark, so
    // the dark edges are drawn after the light ones.
    EXPECT_EQ(main.pixel(100, 50), background);
    EXPECT_EQ(main.pixel(100, 0), light);
    EXPECT_EQ(main.pixel(0, 50), light);
    EXPECT_EQ(main.pixel(100, 115), dark);
    EXPECT_EQ(main.pixel(274, 50), dark);
    EXPECT_EQ(main.pixel(274, 0), dark);
    EXPECT_EQ(main.pixel(0, 115), dark);
}

TEST(GeneratedBaseSkin, RaisedAndPressedButtons)
{
    const QImage cbuttons = GeneratedBaseSkin::image("CBUTTONS");
    // MAIN_PLAY_BUTTON (23, 0, 23, 18) raised.
    EXPECT_EQ(cbuttons.pixel(30, 8), raised);
    EXPECT_EQ(cbuttons.pixel(30, 0), light);
    EXPECT_EQ(cbuttons.pixel(23, 8), light);
    EXPECT_EQ(cbuttons.pixel(30, 17), dark);
    EXPECT_EQ(cbuttons.pixel(45, 8), dark);
    // MAIN_PLAY_BUTTON_ACTIVE (23, 18, 23, 18) pressed.
    EXPECT_EQ(cbuttons.pixel(30, 26), pressed);
    EXPECT_EQ(cbuttons.pixel(30, 18), dark);
    EXPECT_EQ(cbuttons.pixel(23, 26), dark);
    EXPECT_EQ(cbuttons.pixel(30, 35), light);
    EXPECT_EQ(cbuttons.pixel(45, 26), light);
    // MAIN_EJECT_BUTTON_ACTIVE ends at row 31; below it nothing is drawn.
    EXPECT_EQ(cbuttons.pixel(120, 34), canvas);
}

TEST(GeneratedBaseSkin, LargerAreasAreDrawnFirst)
{
    const QImage eqmain = GeneratedBaseSkin::image("EQMAIN");
    // EQ_SLIDER_THUMB (0, 164, 11, 11) is not covered by EQ_SLIDER_BACKGROUND (13, 164, …); the
    // presets button (224, 164) lies over the slider background's right part.
    EXPECT_EQ(eqmain.pixel(5, 168), raised);
    EXPECT_EQ(eqmain.pixel(230, 170), raised);
    EXPECT_EQ(eqmain.pixel(100, 200), background);
    // EQ_PREAMP_LINE (0, 314, 113, 1): fill only.
    EXPECT_EQ(eqmain.pixel(0, 314), raised);
    EXPECT_EQ(eqmain.pixel(112, 314), raised);
    // A background sprite named SELECTED still looks raised (light top edge).
    const QImage titlebar = GeneratedBaseSkin::image("TITLEBAR");
    EXPECT_EQ(titlebar.pixel(100, 29), light); // MAIN_SHADE_BACKGROUND_SELECTED top row
}

TEST(GeneratedBaseSkin, ImagesAreSharedAcrossThreads)
{
    // Each thread writes only its own preallocated slot, and every thread is joined before the
    // keys are read. Equal cache keys mean all eight calls returned the same shared image.
    QList<qint64> keys(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&keys, i] { keys[i] = GeneratedBaseSkin::image("TEXT").cacheKey(); });
    for (std::thread& thread : threads)
        thread.join();
    for (qint64 key : keys)
        EXPECT_EQ(key, GeneratedBaseSkin::image("TEXT").cacheKey());
}
