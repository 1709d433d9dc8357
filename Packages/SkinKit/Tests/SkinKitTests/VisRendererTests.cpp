/*
 * Tests VisRenderer on the main (76x16) and shade layouts: the background template with its dot
 * grid, bars with peaks and push-down, the oscilloscope trace, cutting or extending the palette to
 * 24 slots, and image snapshots. Every palette slot gets a distinct colour (i, 100+i, 200+i), so
 * slotAt can tell from a pixel which slot painted it. Each check reads back single pixels or whole
 * columns and compares them with a fresh, undrawn renderer.
 */
#include "SkinKit/Vis/VisRenderer.h"

#include <QImage>
#include <gtest/gtest.h>
#include <limits>

using namespace SkinKit;

namespace {

// 24 distinct colours: colour i is (i, 100 + i, 200 + i).
QList<RGBColor> distinctColors(int count = 24)
{
    // Builds `count` colours in the slot pattern. Passing fewer than 24 tests how the renderer
    // extends a short palette.
    QList<RGBColor> colors;
    for (int i = 0; i < count; ++i)
        colors.append(RGBColor{std::uint8_t(i), std::uint8_t(100 + i), std::uint8_t(200 + i)});
    return colors;
}

RGBColor slot(int i)
{
    return RGBColor{std::uint8_t(i), std::uint8_t(100 + i), std::uint8_t(200 + i)};
}

// Which slot's colour a pixel holds, or -1 for none (transparent or unknown).
int slotAt(const VisRenderer& vis, int x, int y)
{
    // A transparent pixel, or a colour outside the slot pattern or past slot 23, gives -1 so it
    // never matches a real slot.
    if (vis.alpha(x, y) == 0)
        return -1;
    const RGBColor color = vis.color(x, y);
    return color == slot(color.red) && color.red < 24 ? color.red : -1;
}

TEST(VisRenderer, ColoursAreCutOrExtendedToTwentyFour)
{
    // With only ten colours, slots 10 and up repeat the last colour, slot 9.
    const VisRenderer ten(distinctColors(10), VisLayout::main());
    // The main layout's background (0, 0) holds slot 0; bars of full height show slots 2...17.
    VisRenderer bars = ten;
    bars.drawBars(QList<int>(1, 16), {}, 0);
    EXPECT_EQ(bars.color(0, 15), slot(9));  // slot 17 repeats colour 9
    EXPECT_EQ(bars.color(0, 7), slot(9));   // slot 9 itself
    EXPECT_EQ(bars.color(0, 6), slot(8));

    // An empty palette paints every slot black, yet the pixels stay opaque.
    VisRenderer none({}, VisLayout::main());
    none.drawBars(QList<int>(1, 16), QList<int>(1, 16), 0);
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(none.color(0, y), RGBColor{}) << y;
    EXPECT_EQ(none.alpha(0, 0), 255);
}

TEST(VisRenderer, DefaultColoursAreTheTwentyFourDefaults)
{
    ASSERT_EQ(VisRenderer::defaultColors().size(), 24);
    EXPECT_EQ(VisRenderer::defaultColors()[1], (RGBColor{24, 33, 41}));
    EXPECT_EQ(VisRenderer::defaultColors()[23], (RGBColor{150, 150, 150}));
}

TEST(VisRenderer, TemplatesHoldBackgroundAndDotGrid)
{
    // The main template is slot 0 with a slot-1 dot on odd rows of even columns, except in column
    // 75. Every pixel of the template is opaque.
    const VisRenderer main(distinctColors(), VisLayout::main());
    EXPECT_EQ(main.width(), 76);
    EXPECT_EQ(main.height(), 16);
    EXPECT_EQ(slotAt(main, 0, 1), 1);
    EXPECT_EQ(slotAt(main, 1, 1), 0);
    EXPECT_EQ(slotAt(main, 0, 0), 0);
    EXPECT_EQ(slotAt(main, 74, 15), 1);
    EXPECT_EQ(slotAt(main, 75, 15), 0);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 76; ++x)
            ASSERT_EQ(main.alpha(x, y), 255);
    }

    // shade(1) is 76x5 and transparent from column 38 on. shade(2) doubles both sides to 152x10,
    // and shade mode has no dot grid.
    const VisRenderer shade(distinctColors(), VisLayout::shade(1));
    EXPECT_EQ(shade.width(), 76);
    EXPECT_EQ(shade.height(), 5);
    EXPECT_EQ(shade.alpha(38, 0), 0);
    EXPECT_EQ(slotAt(shade, 37, 0), 0);
    EXPECT_EQ(slotAt(shade, 0, 1), 0);  // no dot grid in shade mode

    const VisRenderer dense(distinctColors(), VisLayout::shade(2));
    EXPECT_EQ(dense.width(), 152);
    EXPECT_EQ(dense.height(), 10);
    EXPECT_EQ(slotAt(dense, 151, 9), 0);
}

// One column check: bar heights and peaks go in, then one column's slots are read from top to
// bottom.
struct ColumnCase {
    const char* id;
    VisLayout layout;
    QList<int> heights;
    QList<int> peaks;
    int pushDown;
    int column;
    QList<int> expectedSlots;  // top to bottom; -1 transparent
};

void PrintTo(const ColumnCase& c, std::ostream* os)
{
    *os << c.id;
}

class BarCases : public testing::TestWithParam<ColumnCase> {};

// Draws the bars on a fresh renderer and reads every row of the chosen column through slotAt.
TEST_P(BarCases, PaintsTheColumn)
{
    const ColumnCase& c = GetParam();
    VisRenderer vis(distinctColors(), c.layout);
    vis.drawBars(c.heights, c.peaks, c.pushDown);
    QList<int> actual;
    for (int y = 0; y < vis.height(); ++y)
        actual.append(slotAt(vis, c.column, y));
    EXPECT_EQ(actual, c.expectedSlots);
}

// The untouched template column: slot 1 on odd rows of even columns, otherwise slot 0.
QList<int> backgroundColumn(int x)
{
    QList<int> slots;
    for (int y = 0; y < 16; ++y)
        slots.append(y % 2 == 1 && x % 2 == 0 ? 1 : 0);
    return slots;
}

// Replaces the last bottom.size() rows with the given slots, which is where a short bar paints.
QList<int> withBottom(QList<int> slots, const QList<int>& bottom)
{
    for (qsizetype i = 0; i < bottom.size(); ++i)
        slots[slots.size() - bottom.size() + i] = bottom[i];
    return slots;
}

// Height i paints column i. A bar pixel in row y shows slot y + 2 - pushDown, so height 3 gives
// 15, 16, 17. Heights are cut to 16 and columns with x % 4 == 3 are never painted. A peak p from 1
// to 16 paints row 16 - p in slot 23, so peak 15 lands in row 1 and peak 2 lands in row 14 over
// the bar; 0 and 17 paint nothing.
INSTANTIATE_TEST_SUITE_P(
    VisRenderer, BarCases,
    testing::Values(
        ColumnCase{"heightThree", VisLayout::main(), {3}, {}, 0, 0,
                   withBottom(backgroundColumn(0), {15, 16, 17})},
        ColumnCase{"gapColumnNeverPainted", VisLayout::main(), {16, 16, 16, 16}, {5, 5, 5, 5}, 0, 3,
                   backgroundColumn(3)},
        ColumnCase{"fullHeightPushedDown", VisLayout::main(), {16}, {}, 2, 0,
                   {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        ColumnCase{"tooTallIsCut", VisLayout::main(), {0, 40}, {}, 0, 1,
                   {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        ColumnCase{"zeroAndNegativePaintNothing", VisLayout::main(), {0, -4}, {}, 0, 1,
                   backgroundColumn(1)},
        ColumnCase{"peakFifteen", VisLayout::main(), {0}, {15}, 0, 0,
                   [] { auto s = backgroundColumn(0); s[1] = 23; return s; }()},
        ColumnCase{"peakOverBar", VisLayout::main(), {3}, {2}, 0, 0,
                   withBottom(backgroundColumn(0), {15, 23, 17})},
        ColumnCase{"peakZeroPaintsNothing", VisLayout::main(), {0}, {0}, 0, 0, backgroundColumn(0)},
        ColumnCase{"peakSeventeenPaintsNothing", VisLayout::main(), {0}, {17}, 0, 0,
                   backgroundColumn(0)},
        ColumnCase{"shadeRamp", VisLayout::shade(1), {5}, {}, 2, 0, {4, 8, 11, 14, 17}},
        ColumnCase{"denseShadeRamp", VisLayout::shade(2), {10}, {}, 0, 0,
                   {4, 5, 7, 8, 10, 11, 13, 14, 16, 17}}),
    [](const testing::TestParamInfo<ColumnCase>& info) { return std::string(info.param.id); });

// The columns that hold anything but the background.
QList<int> paintedColumns(const VisRenderer& vis, const VisRenderer& blank)
{
    // A column counts as painted if any pixel differs from the blank renderer in either colour or
    // alpha.
    QList<int> columns;
    for (int x = 0; x < vis.width(); ++x) {
        for (int y = 0; y < vis.height(); ++y) {
            if (vis.color(x, y) != blank.color(x, y) || vis.alpha(x, y) != blank.alpha(x, y)) {
                columns.append(x);
                break;
            }
        }
    }
    return columns;
}

// Columns 0 to last, without the gap columns where x % 4 == 3.
QList<int> barColumnsUpTo(int last)
{
    QList<int> columns;
    for (int x = 0; x <= last; ++x) {
        if (x % 4 != 3)
            columns.append(x);
    }
    return columns;
}

// Main uses heights only up to column 74 and shade(1) only up to column 36; any further heights
// are ignored.
TEST(VisRenderer, ExtraHeightsAreIgnored)
{
    const VisRenderer blankMain(distinctColors(), VisLayout::main());
    VisRenderer main = blankMain;
    main.drawBars(QList<int>(80, 10), {}, 0);
    EXPECT_EQ(paintedColumns(main, blankMain), barColumnsUpTo(74));

    const VisRenderer blankShade(distinctColors(), VisLayout::shade(1));
    VisRenderer shade = blankShade;
    shade.drawBars(QList<int>(40, 5), {}, 0);
    EXPECT_EQ(paintedColumns(shade, blankShade), barColumnsUpTo(36));
}

struct ScopeCase {
    const char* id;
    float sample;
    int pushDown;
    int expectedRow;
    int expectedSlot;
};

void PrintTo(const ScopeCase& c, std::ostream* os)
{
    *os << c.id;
}

class ScopeCases : public testing::TestWithParam<ScopeCase> {};

// Every column gets the same sample, so exactly one row changes per column and every other pixel
// must still match the template.
TEST_P(ScopeCases, DrawsTheTraceRow)
{
    const ScopeCase& c = GetParam();
    const VisRenderer blank(distinctColors(), VisLayout::main());
    VisRenderer vis = blank;
    vis.drawOscilloscope(QList<float>(75, c.sample), c.pushDown);
    for (int x = 0; x < 75; ++x) {
        for (int y = 0; y < 16; ++y) {
            const int expected = y == c.expectedRow ? c.expectedSlot : slotAt(blank, x, y);
            ASSERT_EQ(slotAt(vis, x, y), expected) << x << "," << y;
        }
    }
}

constexpr float nanSample = std::numeric_limits<float>::quiet_NaN();
constexpr float infSample = std::numeric_limits<float>::infinity();

// Silence draws row 7 in slot 18, and push-down 2 moves it to row 9. A sample of +1 draws row 15
// in slot 22, and -1 draws row 0 in slot 21. NaN counts as silence, and out-of-range samples clamp
// to the nearest end.
INSTANTIATE_TEST_SUITE_P(
    VisRenderer, ScopeCases,
    testing::Values(ScopeCase{"silence", 0, 0, 7, 18}, ScopeCase{"silencePushedDown", 0, 2, 9, 18},
                    ScopeCase{"top", 1.0f, 0, 15, 22}, ScopeCase{"bottom", -1.0f, 0, 0, 21},
                    ScopeCase{"nanIsSilence", nanSample, 0, 7, 18},
                    ScopeCase{"infinityIsClamped", infSample, 0, 15, 22},
                    ScopeCase{"hugeNegativeIsClamped", -1e30f, 0, 0, 21}),
    [](const testing::TestParamInfo<ScopeCase>& info) { return std::string(info.param.id); });

// Going down, the new column fills rows 8 to 11 in the new row's colour. Going back up, column 2
// fills rows 7 to 11 in row 7's colour.
TEST(VisRenderer, TraceJoinsColumnsWithVerticalRuns)
{
    VisRenderer vis(distinctColors(), VisLayout::main());
    // Row 7 (v 0), then row 11 (v 4, sample 0.25), then back to row 7.
    vis.drawOscilloscope(QList<float>{0, 0.25f, 0}, 0);
    EXPECT_EQ(slotAt(vis, 1, 7), 0);  // p + 1 ... y: the previous row itself is not repeated
    for (int y = 8; y <= 11; ++y)
        EXPECT_EQ(slotAt(vis, 1, y), 20) << y;  // v + 7 = 11: colour 20
    for (int y = 7; y <= 11; ++y)
        EXPECT_EQ(slotAt(vis, 2, y), 18) << y;  // y ... p when going up
}

TEST(VisRenderer, ShadeTraceRows)
{
    // A silent sample on shade(1) lands on row 2, and a sample of +1 on shade(2) lands on the
    // bottom row 9. Both use slot 18.
    VisRenderer shade(distinctColors(), VisLayout::shade(1));
    shade.drawOscilloscope(QList<float>{0}, 0);
    EXPECT_EQ(slotAt(shade, 0, 2), 18);  // floor(13 / 16 x 5 + 0.5) - 2 = 2
    VisRenderer dense(distinctColors(), VisLayout::shade(2));
    dense.drawOscilloscope(QList<float>{1.0f}, 0);
    EXPECT_EQ(slotAt(dense, 0, 9), 18);
}

// makeImage returns an ARGB32 premultiplied image that later drawing does not change. clear() puts
// back exactly the first template.
TEST(VisRenderer, ImageIsASnapshotAndClearRestoresTheTemplate)
{
    VisRenderer vis(distinctColors(), VisLayout::main());
    const QImage before = vis.makeImage();
    ASSERT_EQ(before.size(), QSize(76, 16));
    EXPECT_EQ(before.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(before.pixel(0, 1), qRgb(1, 101, 201));
    const QImage copy = before.copy();

    vis.drawBars(QList<int>(75, 16), QList<int>(75, 16), 0);
    EXPECT_EQ(before, copy);
    EXPECT_NE(vis.makeImage(), copy);

    vis.clear();
    EXPECT_EQ(vis.makeImage(), copy);
}

} // namespace
