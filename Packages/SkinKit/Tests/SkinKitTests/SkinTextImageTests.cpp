#include "QtPrinting.h"

#include "SkinKit/Layout/MainShadeLayout.h"
#include "SkinKit/Parsers/VisColorParser.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinParser.h"
#include "SkinKit/Sprites/SkinSprites.h"
#include "SkinKitTestSupport/SkinFactory.h"

#include <gtest/gtest.h>

using namespace SkinKit;
using SkinKitTestSupport::SkinFactory;

namespace {

// A skin whose only sheet is the given TEXT sheet (or no sheet at all for a null image).
Skin skinWithText(const QImage& text)
{
    QHash<QString, QImage> sheets;
    if (!text.isNull())
        sheets.insert("TEXT", text.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return Skin(sheets, VisColorParser::defaults(), SkinRegion::empty(), PlaylistStyle::defaults(),
                {}, {}, SkinCursors::empty(), {});
}

const SkinFactory& factory()
{
    static const SkinFactory skin;
    return skin;
}

const Skin& factorySkin()
{
    static const Skin skin = SkinParser::parse(factory().archive());
    return skin;
}

QRect cellOf(int code)
{
    return SkinSprites::byName().value(QStringLiteral("CHARACTER_%1").arg(code)).sprite.rect().toRect();
}

// The 5 x 6 cell whose left edge is x shows the factory's TEXT pixels of the character's cell.
void expectCell(const QImage& image, int x, int code)
{
    const QRect cell = cellOf(code);
    for (int dy = 0; dy < 6; ++dy)
        for (int dx = 0; dx < 5; ++dx)
            ASSERT_EQ(image.pixel(x + dx, dy),
                      factory().expectedColor("TEXT", cell.topLeft() + QPoint(dx, dy)))
                << "cell at " << x << " code " << code;
}

void expectTransparent(const QImage& image, int x, int width = 5)
{
    for (int dy = 0; dy < image.height(); ++dy)
        for (int dx = 0; dx < width; ++dx)
            ASSERT_EQ(qAlpha(image.pixel(x + dx, dy)), 0) << "column " << x + dx;
}

} // namespace

TEST(SkinTextImage, DrawsOneCellPerComposedUnit)
{
    const QImage hello = factorySkin().textImage("HELLO");
    ASSERT_EQ(hello.size(), QSize(25, 6));
    EXPECT_EQ(hello.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(hello, factorySkin().textImage("hello"));
    const char* word = "hello";
    for (int i = 0; i < 5; ++i)
        expectCell(hello, 5 * i, word[i]);

    const QImage accent = factorySkin().textImage(QStringLiteral("e\u0301"));
    ASSERT_EQ(accent.size(), QSize(5, 6));
    expectCell(accent, 0, 'e');

    const QImage tilde = factorySkin().textImage(QStringLiteral("q\u0303"));
    ASSERT_EQ(tilde.size(), QSize(10, 6));
    expectCell(tilde, 0, 'q');
    expectTransparent(tilde, 5);

    const QImage strasse = factorySkin().textImage(QStringLiteral("Stra\u00DFe"));
    ASSERT_EQ(strasse.size(), QSize(30, 6));
    expectCell(strasse, 20, 's');
    expectCell(strasse, 25, 'e');

    const QImage brackets = factorySkin().textImage("<a> ");
    ASSERT_EQ(brackets.size(), QSize(20, 6));
    expectCell(brackets, 0, '[');
    expectCell(brackets, 5, 'a');
    expectCell(brackets, 10, ']');
    expectCell(brackets, 15, ' ');   // the space is a glyph of its own
}

TEST(SkinTextImage, UnitsWithoutGlyphsKeepTheirTransparentCells)
{
    const QImage emoji = factorySkin().textImage(QString::fromUcs4(U"\U0001F600"));
    ASSERT_EQ(emoji.size(), QSize(10, 6));
    expectTransparent(emoji, 0, 10);

    const QImage lone = factorySkin().textImage(QString(QChar(0xDC00)) + u'a' + QChar(0xD800));
    ASSERT_EQ(lone.size(), QSize(15, 6));
    expectTransparent(lone, 0);
    expectCell(lone, 5, 'a');
    expectTransparent(lone, 10);

    const QImage tilde = factorySkin().textImage(QStringLiteral("~\u00A0"));
    ASSERT_EQ(tilde.size(), QSize(10, 6));
    expectTransparent(tilde, 0, 10);

    // A long run of marks that do not compose: one empty cell each.
    const QImage marks = factorySkin().textImage(u'q' + QString(300, QChar(0x0303)));
    ASSERT_EQ(marks.size(), QSize(5 * 301, 6));
    expectCell(marks, 0, 'q');
    expectTransparent(marks, 5, 5 * 300);
}

// A title from a file's tags: what would break or reorder a line in a text layout is the space
// here, one cell for one unit, so the title's length in cells stays.
TEST(SkinTextImage, ControlCharactersSeparatorsAndDirectionControlsAreSpaces)
{
    const QImage title = factorySkin().textImage(QString::fromUtf16(u"a\tb\u2028c\u202ed\u2069"));
    ASSERT_EQ(title.size(), QSize(40, 6));
    for (const int x : {5, 15, 25, 35})
        expectCell(title, x, ' ');
    expectCell(title, 0, 'a');
    expectCell(title, 30, 'd');
}

TEST(SkinTextImage, NothingToDraw)
{
    EXPECT_TRUE(factorySkin().textImage(QString()).isNull());
    EXPECT_TRUE(skinWithText(QImage()).textImage("abc").isNull());
    EXPECT_TRUE(skinWithText(QImage()).miniTimeImage({"1"}).isNull());
}

TEST(SkinTextImage, ClippedCellsAreStretchedWithoutSmoothing)
{
    // Every pixel of the sheet has its own colour, so a blended pixel would show.
    QImage sheet(153, 18, QImage::Format_ARGB32);
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            sheet.setPixel(x, y, qRgb(x, 10 * y, 200));
    const Skin skin = skinWithText(sheet);

    // The space's cell (150, 0, 5, 6) keeps 3 columns on the sheet, stretched over 5.
    const QImage space = skin.textImage(" ");
    ASSERT_EQ(space.size(), QSize(5, 6));
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(space.pixel(0, y), qRgb(150, 10 * y, 200));
        EXPECT_EQ(space.pixel(4, y), qRgb(152, 10 * y, 200));
        for (int x = 0; x < 5; ++x) {
            const QRgb pixel = space.pixel(x, y);
            EXPECT_TRUE(qRed(pixel) >= 150 && qRed(pixel) <= 152 && qGreen(pixel) == 10 * y
                        && qAlpha(pixel) == 255)
                << x << "," << y;
        }
    }
    // Whole cells are copied unchanged.
    const QImage a = skin.textImage("a");
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(a.pixel(x, y), qRgb(x, 10 * y, 200));
}

TEST(SkinTextImage, TinySheetsAreNeverReadOutside)
{
    QImage sheet(1, 1, QImage::Format_ARGB32);
    sheet.setPixel(0, 0, qRgb(9, 99, 199));
    const Skin skin = skinWithText(sheet);

    const QImage text = skin.textImage("ab");
    ASSERT_EQ(text.size(), QSize(10, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(text.pixel(x, y), qRgb(9, 99, 199));   // the one pixel, stretched
    expectTransparent(text, 5);

    const QImage miniTime = skin.miniTimeImage({"a", "b"});
    ASSERT_EQ(miniTime.size(), QSize(30, 6));
    EXPECT_EQ(miniTime.pixel(1, 0), qRgb(9, 99, 199));
    expectTransparent(miniTime, 7);
}

TEST(SkinMiniTimeImage, FiveCellsAtTheirPlaces)
{
    const QImage empty = factorySkin().miniTimeImage({});
    ASSERT_EQ(empty.size(), QSize(30, 6));
    expectTransparent(empty, 0, 30);

    const QImage time = factorySkin().miniTimeImage({"-", "0", "1", "0", "5", "9", "9"});
    ASSERT_EQ(time.size(), QSize(30, 6));
    const int codes[] = {'-', '0', '1', '0', '5'};
    for (int i = 0; i < 5; ++i)
        expectCell(time, MainShadeLayout::miniTimeCellX[size_t(i)], codes[i]);
    for (int column : {0, 6, 17, 18, 19})
        expectTransparent(time, column, 1);

    // A blank draws the space glyph; an empty entry draws nothing; only the first composed unit
    // of an entry counts.
    const QImage mixed = factorySkin().miniTimeImage({" ", "", QStringLiteral("e\u0301x"), "?"});
    expectCell(mixed, 1, ' ');
    expectTransparent(mixed, 7);
    expectCell(mixed, 12, 'e');
    expectCell(mixed, 20, '?');
    expectTransparent(mixed, 25);
}

TEST(SkinDigitSprites, NamesAndMinusFrame)
{
    EXPECT_EQ(Skin::digitSpriteName(0), "DIGIT_0");
    EXPECT_EQ(Skin::digitSpriteName(7), "DIGIT_7");
    EXPECT_EQ(Skin::minusName(), "MINUS_SIGN");
    EXPECT_EQ(Skin::noMinusName(), "NO_MINUS_SIGN");
    for (int digit = 0; digit <= 9; ++digit)
        EXPECT_TRUE(SkinSprites::byName().contains(Skin::digitSpriteName(digit)));

    EXPECT_EQ(factorySkin().minusFrame(), QRectF(38, 26, 9, 13));
    SkinFactory withoutNumsEx;
    withoutNumsEx.sheet("NUMS_EX", SkinFactory::Format::absent);
    EXPECT_EQ(SkinParser::parse(withoutNumsEx.archive()).minusFrame(), QRectF(38, 32, 5, 1));
}
