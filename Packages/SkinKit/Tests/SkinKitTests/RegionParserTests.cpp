/*
 * Checks RegionParser, which reads region.txt text of per-section NumPoints counts and a flat
 * PointList of coordinates into lists of polygons. It also checks SkinRegion, which turns polygons
 * into a scaled QPainterPath or an alpha mask image. A parameterised table feeds the [Normal]
 * section through separators, unreadable numbers and odd counts. Further tests cover section-name
 * case, path building, mask sizing, and the caps on polygons and points with their single warning.
 */
#include "SkinKit/Parsers/RegionParser.h"

#include <QImage>
#include <QPainterPath>
#include <gtest/gtest.h>

using namespace SkinKit;
using Polygon = SkinRegion::Polygon;

namespace {

// One table row: the NumPoints and PointList values placed under [Normal], and the polygons
// expected, or nullopt when the section should yield nothing.
struct RegionCase {
    const char* id;
    QString numPoints;
    QString pointList;
    std::optional<QList<Polygon>> expected;
};

// Prints only the id, so gtest messages name the failing row.
void PrintTo(const RegionCase& c, std::ostream* os)
{
    *os << c.id;
}

class RegionTable : public testing::TestWithParam<RegionCase> {};

const Polygon rectangle = {{0, 0}, {275, 0}, {275, 116}, {0, 116}};

// Traces: in "small_count_skips", the count 2 consumes (9,9),(8,8) and drops them. Unreadable,
// zero and negative counts consume nothing. A count larger than the points left keeps what
// remains, as in (5,5),(6,6). Blanks, tabs and commas all separate points, but a blank between
// counts does not. Floats truncate toward zero (12.7 → 12, −3.9 → −3). 1e9 written as a float, inf
// and nan each drop their pair, while the integer 2000000000 is kept. A lone trailing number is
// ignored.
const RegionCase regionCases[] = {
    {"rectangle", "4", "0,0, 275,0, 275,116, 0,116", QList<Polygon>{rectangle}},
    {"two_polygons_short_second", "4,4", "0,0,1,0,1,1,0,1,5,5,6,6",
     QList<Polygon>{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{5, 5}, {6, 6}}}},
    {"small_count_skips", "2,4", "9,9,8,8,0,0,1,0,1,1,0,1",
     QList<Polygon>{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
    {"unreadable_count_ignored", "x,4", "0,0,1,0,1,1,0,1", QList<Polygon>{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
    {"blank_is_no_separator", "4 4", "0,0,1,0,1,1,0,1", std::nullopt},
    {"mixed_separators", "3", "0 0,10\t0,10 10", QList<Polygon>{{{0, 0}, {10, 0}, {10, 10}}}},
    {"bad_pair_dropped", "3", "a,5,1,1,2,2,3,3", QList<Polygon>{{{1, 1}, {2, 2}, {3, 3}}}},
    {"float_coordinates", "3", "1e3,12.7,-3.9,999999999.9,0,0",
     QList<Polygon>{{{1000, 12}, {-3, 999999999}, {0, 0}}}},
    {"float_bound", "3", "1e9,0,1,1,2,2,3,3", QList<Polygon>{{{1, 1}, {2, 2}, {3, 3}}}},
    {"large_integer", "3", "2000000000,0,1,1,2,2", QList<Polygon>{{{2000000000, 0}, {1, 1}, {2, 2}}}},
    {"negative_and_zero_counts", "0,-5,3", "1,1,2,2,3,3", QList<Polygon>{{{1, 1}, {2, 2}, {3, 3}}}},
    {"count_past_the_points", "3,3", "1,1,2,2,3,3", QList<Polygon>{{{1, 1}, {2, 2}, {3, 3}}}},
    {"odd_last_piece", "3", "1,1,2,2,3,3,4", QList<Polygon>{{{1, 1}, {2, 2}, {3, 3}}}},
    {"blanks_around_counts", "\t4 , 3", "0,0,1,0,1,1,0,1,5,5,6,6,7,7",
     QList<Polygon>{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{5, 5}, {6, 6}, {7, 7}}}},
    {"empty_point_list", "4", "", std::nullopt},
    {"infinite_and_nan", "3", "inf,0,nan,0,1,1,2,2,3,3", QList<Polygon>{{{1, 1}, {2, 2}, {3, 3}}}},
};

} // namespace

TEST_P(RegionTable, ReadsTheNormalSection)
{
    // Only [Normal] is present, so normal() reflects just this row's values.
    const QString text = "[Normal]\nNumPoints=" + GetParam().numPoints + "\nPointList="
        + GetParam().pointList + "\n";
    EXPECT_EQ(RegionParser::parseText(text).normal(), GetParam().expected);
}

// The name generator uses each row's id as the test name.
INSTANTIATE_TEST_SUITE_P(Cases, RegionTable, testing::ValuesIn(regionCases),
                         [](const auto& info) { return std::string(info.param.id); });

TEST(RegionParser, SectionsFillTheirGetters)
{
    // Section names match regardless of case and fill their getters. An unknown section is still
    // stored under its lower-cased name, and a section without points is not stored at all.
    const SkinRegion region = RegionParser::parse(
        "[WINDOWSHADE]\nnumpoints=3\npointlist=0,0,1,0,1,1\n"
        "[equalizerws]\nNumPoints=3\nPointList=0,0,2,0,2,2\n"
        "[Equalizer]\nNumPoints=3\nPointList=0,0,3,0,3,3\n"
        "[Other]\nNumPoints=3\nPointList=0,0,4,0,4,4\n"
        "[Empty]\n");
    EXPECT_EQ(region.windowShade(), (QList<Polygon>{{{0, 0}, {1, 0}, {1, 1}}}));
    EXPECT_EQ(region.equalizerShade(), (QList<Polygon>{{{0, 0}, {2, 0}, {2, 2}}}));
    EXPECT_EQ(region.equalizer(), (QList<Polygon>{{{0, 0}, {3, 0}, {3, 3}}}));
    EXPECT_FALSE(region.normal());
    EXPECT_TRUE(region.sections.contains("other"));
    EXPECT_FALSE(region.sections.contains("empty"));
    EXPECT_EQ(RegionParser::parse(""), SkinRegion::empty());
}

TEST(SkinRegion, PathScalesAndClosesEveryPolygon)
{
    // At scale 2 the triangle becomes (2,4),(6,4),(6,10) and the lone point becomes (14,14), so
    // the bounds are (2,4,12,10). The empty polygon adds no subpath, which leaves two move-tos.
    // Winding fill makes overlapping polygons add up rather than cancel.
    const QPainterPath path = SkinRegion::path({{{1, 2}, {3, 2}, {3, 5}}, {}, {{7, 7}}}, 2);
    EXPECT_EQ(path.fillRule(), Qt::WindingFill);
    EXPECT_EQ(path.boundingRect(), QRectF(2, 4, 12, 10));
    int subpaths = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        subpaths += path.elementAt(i).isMoveTo() ? 1 : 0;
    EXPECT_EQ(subpaths, 2);
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(2, 4));
    EXPECT_EQ(QPointF(path.elementAt(path.elementCount() - 1)), QPointF(14, 14));
    EXPECT_TRUE(SkinRegion::path({}, 1).isEmpty());
}

TEST(SkinRegion, MaskIsOpaqueWhiteInsideAndTransparentOutside)
{
    const QList<Polygon> polygons = {{{0, 0}, {275, 0}, {275, 100}, {0, 100}}};
    // The image is size × scale, so 275×116 becomes 550×232. Inside the polygon pixels are opaque
    // white; from y = 100 × 2 = 200 down they are transparent.
    const QImage mask = SkinRegion::maskImage(polygons, QSizeF(275, 116), 2);
    ASSERT_EQ(mask.size(), QSize(550, 232));
    EXPECT_EQ(mask.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(mask.pixel(10, 10), qRgba(255, 255, 255, 255));
    EXPECT_EQ(mask.pixel(549, 199), qRgba(255, 255, 255, 255));
    EXPECT_EQ(qAlpha(mask.pixel(10, 200)), 0);
    EXPECT_EQ(qAlpha(mask.pixel(549, 231)), 0);
}

TEST(SkinRegion, MaskRefusesUnusableSizes)
{
    const QList<Polygon> polygons = {{{0, 0}, {1, 0}, {1, 1}}};
    // Widths round to whole pixels: 0.4 gives 0 and a null image, 0.5 gives 1, and 2.5 gives 3. A
    // NaN, infinite or negative scale and a 32768-pixel width also give null.
    EXPECT_TRUE(SkinRegion::maskImage(polygons, QSizeF(0, 116), 1).isNull());
    EXPECT_TRUE(SkinRegion::maskImage(polygons, QSizeF(0.4, 10), 1).isNull());
    EXPECT_EQ(SkinRegion::maskImage(polygons, QSizeF(0.5, 10), 1).width(), 1);
    EXPECT_EQ(SkinRegion::maskImage(polygons, QSizeF(2.5, 10), 1).width(), 3);
    EXPECT_TRUE(SkinRegion::maskImage(polygons, QSizeF(10, 10), std::nan("")).isNull());
    EXPECT_TRUE(SkinRegion::maskImage(polygons, QSizeF(10, 10), INFINITY).isNull());
    EXPECT_TRUE(SkinRegion::maskImage(polygons, QSizeF(32768, 1), 1).isNull());
    EXPECT_TRUE(SkinRegion::maskImage(polygons, QSizeF(10, 10), -1).isNull());
}

TEST(SkinRegion, MaskWithHugeCoordinatesStaysBounded)
{
    // Coordinates of ±2,000,000,000 and INT64_MAX must not change the image size.
    const QList<Polygon> polygons = {{{-2000000000, 0}, {2000000000, 0}, {0, INT64_MAX}}};
    const QImage mask = SkinRegion::maskImage(polygons, QSizeF(275, 116), 1);
    EXPECT_EQ(mask.size(), QSize(275, 116));
}

namespace {

// "[Normal]" with `polygons` triangles whose points run 0,0 1,1 2,2 …
QString triangles(int polygons)
{
    QStringList counts;
    QStringList points;
    for (int i = 0; i < polygons; ++i) {
        counts.append("3");
        for (int p = 0; p < 3; ++p) {
            // n runs across all polygons, so polygon i holds the points 3i..3i+2, each written as
            // "n,n".
            const int n = i * 3 + p;
            points.append(QString("%1,%1").arg(n));
        }
    }
    return "[Normal]\nNumPoints=" + counts.join(",") + "\nPointList=" + points.join(",") + "\n";
}

} // namespace

TEST(RegionParserCaps, ASectionKeepsAtMostItsCapsWithOneWarning)
{
    struct Case {
        const char* id;
        QString text;
        qsizetype polygons;
        bool warned;
    };
    // Checks the caps: 300 triangles keep 256, and a 5,000-point polygon is cut to
    // RegionParser::maxPoints. Each section that overflows adds exactly one warning, which names
    // the file and section.
    const Case cases[] = {
        {"within_caps", triangles(256), 256, false},
        {"too_many_polygons", triangles(300), 256, true},
        // One polygon of 5,000 points: 4,096 are read.
        {"too_many_points", "[Normal]\nNumPoints=5000\nPointList=" + QString("1,2,").repeated(5000) + "\n", 1, true},
    };
    for (const Case& c : cases) {
        // parseCheckedText returns the region together with its warnings, which parseText does not
        // expose.
        const RegionParser::Result result = RegionParser::parseCheckedText(c.text);
        const std::optional<QList<Polygon>> normal = result.region.normal();
        ASSERT_TRUE(normal) << c.id;
        EXPECT_EQ(normal->size(), c.polygons) << c.id;
        qsizetype points = 0;
        for (const Polygon& polygon : *normal)
            points += polygon.size();
        EXPECT_LE(points, RegionParser::maxPoints) << c.id;
        EXPECT_EQ(result.warnings.size(), c.warned ? 1 : 0) << c.id;
        if (c.warned) {
            EXPECT_TRUE(result.warnings.first().startsWith("region.txt [normal] has more than")) << c.id;
        }
    }
}
