// One pixel budget for a whole skin: sheets and cursor frames are charged from their declared sizes
// before decoding, and what does not fit is skipped with a warning.
#include "SkinKit/Archive/SkinArchive.h"
#include "SkinKit/Cursors/AniParser.h"
#include "SkinKit/Cursors/SkinCursors.h"
#include "SkinKit/Parsers/PixelBudget.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinParser.h"
#include "SkinKit/Sprites/SkinSprites.h"
#include "SkinKitTestSupport/BmpBuilder.h"
#include "SkinKitTestSupport/CursorBuilder.h"

#include <gtest/gtest.h>

using namespace SkinKit;
using SkinKitTestSupport::BmpBuilder;
using SkinKitTestSupport::CursorBuilder;

namespace {

// A few bytes declaring a large sheet (by default the largest allowed, 4096 × 2048 = 2^23 px): an
// RLE stream that ends at once, so every pixel is decoded from nothing.
QByteArray largestSheetBomb(int height = 2048)
{
    BmpBuilder bmp;
    bmp.width = 4096;
    bmp.height = height;
    bmp.bitsPerPixel = 8;
    bmp.compression = 1;
    bmp.colorsUsed = 1;
    bmp.palette = {qRgb(9, 9, 9)};
    bmp.pixelData = QByteArray("\x00\x01", 2);
    return bmp.bytes();
}

QByteArray stillCursor32()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(qRgb(1, 2, 3));
    return CursorBuilder::stillCursor(image, {});
}

} // namespace

TEST(SkinPixelBudget, SheetsAndCursorsPastTheBudgetAreSkippedWithAWarning)
{
    // A largest sheet (8 Mpx) and one of 4 Mpx spend the 12 Mpx budget whole; the next sheet, of
    // 8 Mpx, and the cursor are skipped and take their fallbacks.
    const QStringList names = SkinSprites::sheets().keys();
    QHash<QString, QByteArray> files;
    files.insert(names[0].toLower() + ".bmp", largestSheetBomb());
    files.insert(names[1].toLower() + ".bmp", largestSheetBomb(1024));
    files.insert(names[2].toLower() + ".bmp", largestSheetBomb());
    files.insert("close.cur", stillCursor32());
    const SkinArchive archive(files);

    const Skin skin = SkinParser::parse(archive);
    EXPECT_EQ(skin.sheets().value(names[0]).size(), QSize(4096, 2048));
    EXPECT_EQ(skin.sheets().value(names[1]).size(), QSize(4096, 1024));
    EXPECT_NE(skin.sheets().value(names[2]).size(), QSize(4096, 2048));
    EXPECT_TRUE(skin.warnings().contains(names[2].toLower() + ".bmp skipped: the skin's pixel budget is spent"))
        << skin.warnings().join('\n').toStdString();
    EXPECT_TRUE(skin.warnings().contains("close.cur skipped: the skin's pixel budget is spent"));
    EXPECT_TRUE(skin.cursors().isEmpty());

    // A thumbnail's parse decodes no cursors at all, so it warns about none.
    const Skin thumbnail = SkinParser::parse(archive, SkinParser::Cursors::skip);
    EXPECT_TRUE(thumbnail.cursors().isEmpty());
    EXPECT_FALSE(thumbnail.warnings().contains("close.cur skipped: the skin's pixel budget is spent"));
}

TEST(SkinPixelBudget, CursorFramesAreDecodedWhileAWholeFrameFits)
{
    // A frame can hold 256 × 256 px, so decoding stops once less than that is left.
    PixelBudget stills(65536 + 1024);
    const SkinCursors cursors = SkinCursors::load(SkinArchive(QHash<QString, QByteArray>{
                                                      {"close.cur", stillCursor32()},
                                                      {"eqclose.cur", stillCursor32()},
                                                      {"eqnormal.cur", stillCursor32()},
                                                  }),
                                                  stills);
    EXPECT_EQ(cursors.byName.size(), 2);
    EXPECT_EQ(cursors.overBudget, QStringList{"eqnormal.cur"});
    EXPECT_TRUE(cursors.unreadable.isEmpty());

    const QByteArray icon = CursorBuilder::chunk("icon", stillCursor32());
    const QByteArray fourFrames =
        CursorBuilder::riff(CursorBuilder::anih(0, 6) + CursorBuilder::list("fram", icon + icon + icon + icon));
    PixelBudget frames(65536 + 2048);
    const std::optional<SkinCursor> cursor = AniParser::parse(fourFrames, frames);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->frames.size(), 3);
    EXPECT_EQ(frames.remaining(), 65536 + 2048 - 3 * 1024);
}

// Cursors spend at most their own part of the skin's budget, 64 frames of 256 × 256 px: an
// animated cursor of 65 such frames keeps 64, the next cursor is skipped, and the skin's budget
// is charged what the frames took.
TEST(SkinPixelBudget, CursorsSpendAtMostTheirPartOfTheBudget)
{
    QImage large(256, 256, QImage::Format_ARGB32);
    large.fill(qRgb(200, 10, 10));
    CursorBuilder::Entry entry;
    entry.width = 0;
    entry.height = 0;
    entry.data = CursorBuilder::png(large);
    const QByteArray icon = CursorBuilder::chunk("icon", CursorBuilder::directory(2, {entry}));
    const QByteArray bomb =
        CursorBuilder::riff(CursorBuilder::anih(0, 6) + CursorBuilder::list("fram", icon.repeated(65)));

    PixelBudget budget;
    const SkinCursors cursors = SkinCursors::load(
        SkinArchive(QHash<QString, QByteArray>{{"close.cur", bomb}, {"eqclose.cur", stillCursor32()}}), budget);
    ASSERT_TRUE(cursors.cursor("close"));
    EXPECT_EQ(cursors.cursor("close")->frames.size(), 64);
    EXPECT_EQ(cursors.overBudget, QStringList{"eqclose.cur"});
    EXPECT_EQ(budget.remaining(), PixelBudget::skinPixels - PixelBudget::cursorPixels);
}

TEST(SkinPixelBudget, TakeChargesOnlyWhatFits)
{
    PixelBudget budget(10);
    EXPECT_TRUE(budget.take(4));
    EXPECT_FALSE(budget.take(7));
    EXPECT_FALSE(budget.take(-1));
    EXPECT_TRUE(budget.take(6));
    EXPECT_EQ(budget.remaining(), 0);
}
