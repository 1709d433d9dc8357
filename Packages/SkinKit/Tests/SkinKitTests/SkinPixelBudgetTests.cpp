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

// A few bytes declaring the largest sheet allowed (4096 × 2048 = 2^23 px): an RLE stream that ends
// at once, so every pixel is decoded from nothing.
QByteArray largestSheetBomb()
{
    BmpBuilder bmp;
    bmp.width = 4096;
    bmp.height = 2048;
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
    // Four largest sheets spend the 32 Mpx budget whole; the fifth and the cursor are skipped.
    const QStringList names = SkinSprites::sheets().keys();
    QHash<QString, QByteArray> files;
    for (qsizetype i = 0; i < 5; ++i)
        files.insert(names[i].toLower() + ".bmp", largestSheetBomb());
    files.insert("close.cur", stillCursor32());
    const SkinArchive archive(files);

    const Skin skin = SkinParser::parse(archive);
    int decoded = 0;
    for (qsizetype i = 0; i < 5; ++i)
        decoded += skin.sheets().value(names[i]).size() == QSize(4096, 2048) ? 1 : 0;
    EXPECT_EQ(decoded, 4);
    EXPECT_TRUE(skin.warnings().contains(names[4].toLower() + ".bmp skipped: the skin's pixel budget is spent"))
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

TEST(SkinPixelBudget, TakeChargesOnlyWhatFits)
{
    PixelBudget budget(10);
    EXPECT_TRUE(budget.take(4));
    EXPECT_FALSE(budget.take(7));
    EXPECT_FALSE(budget.take(-1));
    EXPECT_TRUE(budget.take(6));
    EXPECT_EQ(budget.remaining(), 0);
}
