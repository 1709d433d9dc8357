/*
 * Tests EQGraph, which maps equalizer values from 0 to 100 onto rows 0 to 18 of a 113 × 19 graph
 * and renders it from the skin's EQMAIN sheet: the background, a one-pixel preamp line, and a
 * curve sampled from ten band values at 109 columns, each curve pixel coloured from a strip of
 * per-row colours. graphSkin paints known colours into each of those sheet areas so rendered
 * pixels can be traced to their source. Tests cover the row mappings, the curve samples, the
 * rendered image, and refusal when the colour strip is incomplete.
 */
#include "SkinKit/Rendering/EQGraph.h"

#include "SkinKit/Skin.h"
#include "SkinKit/SkinParser.h"
#include "SkinKitTestSupport/SkinFactory.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <limits>

using namespace SkinKit;
using SkinKitTestSupport::SkinFactory;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The colour of row `row` of the test strip: distinct per row, opaque.
QRgb stripColour(int row)
{
    // Green steps by 10 per row, so each of the 19 rows has its own colour and a curve pixel shows
    // which row's colour it took.
    return qRgb(200, 10 * row, 50);
}

// An EQMAIN sheet whose colour strip has a distinct colour per row, its graph background one
// colour and its preamp line another. A transparent background needs PNG to keep its alpha.
Skin graphSkin(QRgb backgroundColour = qRgb(1, 2, 3))
{
    SkinFactory factory;
    // The sheet is converted to ARGB32 and painted in Source mode, so fills replace pixels
    // outright; a transparent background therefore stays at alpha 0 instead of being blended away.
    QImage sheet = factory.image("EQMAIN").convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&sheet);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Background block at (0, 294), 113 × 19; colour strip at column 115, rows 294 to 312; preamp
    // line colour at row 314.
    painter.fillRect(QRect(0, 294, 113, 19), QColor::fromRgba(backgroundColour));
    for (int row = 0; row < 19; ++row)
        painter.fillRect(QRect(115, 294 + row, 1, 1), QColor::fromRgb(stripColour(row)));
    painter.fillRect(QRect(0, 314, 113, 1), QColor::fromRgb(qRgb(4, 5, 6)));
    painter.end();
    factory.sheetImage("EQMAIN", sheet, SkinFactory::Format::png);
    return SkinParser::parse(factory.archive());
}

const QRgb preampColour = qRgb(4, 5, 6);

// The rows of column x that hold the curve's colour for their row.
QList<int> curveRows(const QImage& graph, int x)
{
    QList<int> rows;
    for (int y = 0; y < 19; ++y) {
        if (graph.pixel(x, y) == stripColour(y))
            rows.append(y);
    }
    return rows;
}

// Builds the inclusive run between two rows in either order, the shape a vertical run of the curve
// takes.
QList<int> range(int from, int to)
{
    QList<int> rows;
    for (int y = std::min(from, to); y <= std::max(from, to); ++y)
        rows.append(y);
    return rows;
}

// The knot row falls as the value rises and the preamp row rises with it; both clamp outside 0 to
// 100, NaN reads as 50, and infinities clamp. For 25: 18 × 0.25 = 4.5 is expected as preamp row 5,
// and 18 − 4.5 = 13.5 as knot row 14.
TEST(EQGraph, KnotAndPreampRows)
{
    const QList<std::tuple<double, int, int>> cases{
        // value, knot row, preamp row
        {-5, 18, 0}, {0, 18, 0}, {50, 9, 9}, {100, 0, 18}, {150, 0, 18},
        {25, 14, 5}, {nan, 9, 9}, {inf, 0, 18}, {-inf, 18, 0},
    };
    for (const auto& [value, knot, preamp] : cases) {
        EXPECT_EQ(EQGraph::knotY(value), knot) << value;
        EXPECT_EQ(EQGraph::preampLineY(value), preamp) << value;
    }
}

TEST(EQGraph, CurveRows)
{
    const std::vector<double> hundreds(10, 100);
    const std::vector<double> zeros(10, 0);
    const std::vector<double> negatives(10, -40);
    const std::vector<double> over(10, 150);
    // The curve always has 109 samples. No values gives a flat line at row 9, the row for value
    // 50, and out-of-range values clamp to rows 0 or 18.
    EXPECT_EQ(EQGraph::curve({}), std::vector<int>(109, 9));
    EXPECT_EQ(EQGraph::curve(hundreds), std::vector<int>(109, 0));
    EXPECT_EQ(EQGraph::curve(zeros), std::vector<int>(109, 18));
    EXPECT_EQ(EQGraph::curve(negatives), std::vector<int>(109, 18));
    EXPECT_EQ(EQGraph::curve(over), std::vector<int>(109, 0));

    // Missing bands are read as 50, values after the tenth are ignored, and NaN is read as 50.
    const std::vector<double> one{100};
    const std::vector<double> padded{100, 50, 50, 50, 50, 50, 50, 50, 50, 50};
    EXPECT_EQ(EQGraph::curve(one), EQGraph::curve(padded));
    const std::vector<double> eleven{100, 50, 50, 50, 50, 50, 50, 50, 50, 50, 0};
    EXPECT_EQ(EQGraph::curve(eleven), EQGraph::curve(padded));
    const std::vector<double> withNan{nan, 100};
    const std::vector<double> withFifty{50, 100};
    EXPECT_EQ(EQGraph::curve(withNan), EQGraph::curve(withFifty));

    // The curve passes through every knot.
    const std::vector<double> mixed{0, 100, 30, 70, 50, 10, 90, 60, 40, 80};
    const std::vector<int> rows = EQGraph::curve(mixed);
    ASSERT_EQ(rows.size(), 109u);
    // Knots sit every 12 samples: band 0 at sample 0 through band 9 at sample 108.
    for (std::size_t band = 0; band < 10; ++band)
        EXPECT_EQ(rows[band * 12], EQGraph::knotY(mixed[band])) << band;
}

TEST(EQGraph, FlatCurveWithoutValues)
{
    // The curve occupies columns 2 to 110 (sample i at column i + 2), and columns 0, 1, 111 and
    // 112 hold no curve. Preamp 100 puts the line on row 18, so (0, 5) shows the background.
    const QImage graph = EQGraph::render(graphSkin(), {}, 100);
    ASSERT_EQ(graph.size(), QSize(113, 19));
    EXPECT_EQ(graph.format(), QImage::Format_ARGB32_Premultiplied);
    for (int x = 2; x <= 110; ++x)
        EXPECT_EQ(curveRows(graph, x), QList<int>{9}) << x;
    for (const int x : {0, 1, 111, 112})
        EXPECT_TRUE(curveRows(graph, x).isEmpty()) << x;
    EXPECT_EQ(graph.pixel(0, 5), qRgb(1, 2, 3));
}

// Each column after the first draws every row from the previous sample to its own, so alternating
// 0 and 100 bands give vertical runs rather than isolated dots.
TEST(EQGraph, StepsBetweenSamplesBecomeVerticalRuns)
{
    const std::vector<double> values{0, 100, 0, 100, 0, 100, 0, 100, 0, 100};
    const QImage graph = EQGraph::render(graphSkin(), values, 50);
    const std::vector<int> rows = EQGraph::curve(values);
    EXPECT_EQ(curveRows(graph, 2), QList<int>{18});  // the first column: one pixel, first knot
    int longest = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const QList<int> expected = range(rows[i - 1], rows[i]);
        EXPECT_EQ(curveRows(graph, int(i) + 2), expected) << "column " << i + 2;
        longest = std::max(longest, int(expected.size()));
    }
    EXPECT_GE(longest, 4);  // steep parts join up
}

// The line spans columns 0 to 112 on exactly one row; preamp −3 clamps to row 0.
TEST(EQGraph, PreampLineFollowsThePreamp)
{
    const std::vector<double> top(10, 100);
    for (const auto& [preamp, row] : {std::pair{0.0, 0}, {50.0, 9}, {100.0, 18}, {-3.0, 0}}) {
        const QImage graph = EQGraph::render(graphSkin(), top, preamp);
        EXPECT_EQ(graph.pixel(0, row), preampColour) << preamp;
        EXPECT_EQ(graph.pixel(112, row), preampColour) << preamp;
        if (row > 0) {
            EXPECT_NE(graph.pixel(0, row - 1), preampColour) << preamp;
        }
        if (row < 18) {
            EXPECT_NE(graph.pixel(0, row + 1), preampColour) << preamp;
        }
    }
}

// With a transparent background, preamp 0 and no values, only row 0 (line) and row 9 at columns 2
// to 110 (curve) are opaque.
TEST(EQGraph, TransparentBackgroundLeavesOnlyLineAndCurve)
{
    const QImage graph = EQGraph::render(graphSkin(qRgba(0, 0, 0, 0)), {}, 0);
    ASSERT_FALSE(graph.isNull());
    for (int y = 0; y < 19; ++y) {
        for (int x = 0; x < 113; ++x) {
            const bool line = y == 0;
            const bool curve = y == 9 && x >= 2 && x <= 110;
            ASSERT_EQ(qAlpha(graph.pixel(x, y)), line || curve ? 255 : 0) << x << "," << y;
        }
    }
}

TEST(EQGraph, NoImageWithoutAWholeColourStrip)
{
    SkinFactory narrow;
    // The strip at column 115 needs a sheet at least 116 wide, and its 19 rows need the sheet to
    // reach row 312; height 300 leaves rows 294 to 299 only.
    narrow.sheetSize("EQMAIN", {115, 315});  // the strip at x 115 lies outside
    EXPECT_TRUE(EQGraph::render(SkinParser::parse(narrow.archive()), {}, 50).isNull());

    SkinFactory shortSheet;
    shortSheet.sheetSize("EQMAIN", {275, 300});  // the strip is cut to 6 rows
    EXPECT_TRUE(EQGraph::render(SkinParser::parse(shortSheet.archive()), {}, 50).isNull());
}

} // namespace
