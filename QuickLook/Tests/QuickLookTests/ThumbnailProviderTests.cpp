/*
 * Checks ThumbnailProvider::provideThumbnail, which renders a skin's main window (275 x 116) for a
 * requested maximum and minimum size at a device scale. The reply's fit gives the integer render
 * scale, the image rectangle inside the context and whether the reduction is smooth. image() is
 * the raw render, while drawnImage() is the context with the render drawn into it. The tests pin
 * down the fitting arithmetic, sharp and smooth drawing, transparency outside the image, huge
 * contexts, region clipping, oversize members and the errors that propagate.
 */
#include "QuickLookFixtures.h"
#include "TestSupport/TemporaryFolder.h"
#include "Thumbnail/ThumbnailProvider.h"

#include "SkinKit/SkinError.h"
#include "SkinKit/Rendering/MainWindowRenderer.h"
#include "SkinKit/Rendering/MainWindowState.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinParser.h"
#include "SkinKitTestSupport/SkinFactory.h"
#include "SkinKitTestSupport/ZipBuilder.h"

#include <gtest/gtest.h>

namespace {

using QuickLook::ThumbnailProvider;
using QuickLook::ThumbnailReply;
using SkinKitTestSupport::SkinFactory;

class ThumbnailProviderTest : public testing::Test {
protected:
    TestSupport::TemporaryFolder folder;
    // A default factory gives a complete classic skin, written after folder exists.
    QString skinPath = SkinFactory().writeWsz(folder.path());
};

TEST_F(ThumbnailProviderTest, FitsTheMainWindowIntoTheRequest)
{
    struct Case {
        QSizeF maximum;
        QSizeF minimum;
        double scale;
        int renderScale;
        QSizeF context;
        QRectF imageRect;
        bool smooth;
    };
    // Device pixels are maximum times scale, and the render scale is how many whole 275 x 116
    // windows fit. For example, 600 / 275 gives 2, so 550 x 232 is centred in the 600 x 600
    // minimum at (25, 184). For 1024 at scale 2, 2048 / 275 gives 7, a 1925 x 812 render that is
    // 962.5 x 406 in points. When below 1, the render stays at scale 1 and is reduced smoothly:
    // 128 / 275 gives 128 x 54, centred at y 37 in a 128 x 128 minimum. A zero or negative maximum
    // falls back to a 1 x 1 context.
    const Case cases[] = {
        {{275, 116}, {0, 0}, 1, 1, {275, 116}, {0, 0, 275, 116}, false},
        {{128, 128}, {0, 0}, 1, 1, {128, 54}, {0, 0, 128, 54}, true},
        {{128, 128}, {128, 128}, 1, 1, {128, 128}, {0, 37, 128, 54}, true},
        {{600, 600}, {600, 600}, 1, 2, {600, 600}, {25, 184, 550, 232}, false},
        {{1024, 1024}, {0, 0}, 2, 7, {962.5, 406}, {0, 0, 962.5, 406}, false},
        {{256, 256}, {0, 0}, 2, 1, {137.5, 58}, {0, 0, 137.5, 58}, false},
        {{0, 0}, {0, 0}, 1, 1, {1, 1}, {0, 0, 1, 1}, true},
        {{-5, -5}, {0, 0}, 0, 1, {1, 1}, {0, 0, 1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "maximum " << c.maximum.width() << " x "
                                        << c.maximum.height() << ", minimum "
                                        << c.minimum.width() << ", scale " << c.scale);
        const ThumbnailReply reply
            = ThumbnailProvider::provideThumbnail(skinPath, c.maximum, c.minimum, c.scale);
        EXPECT_EQ(reply.fit().renderScale, c.renderScale);
        EXPECT_EQ(reply.contextSize(), c.context);
        EXPECT_EQ(reply.fit().imageRect, c.imageRect);
        EXPECT_EQ(reply.fit().smooth, c.smooth);
        // The raw image is always the render at the integer scale, never the reduced size.
        EXPECT_EQ(reply.image().size(), QSize(275, 116) * c.renderScale);
    }
}

TEST_F(ThumbnailProviderTest, SharpThumbnailIsTheUnclippedRenderPixelForPixel)
{
    const ThumbnailReply reply
        = ThumbnailProvider::provideThumbnail(skinPath, {600, 600}, {0, 0}, 1);
    ASSERT_EQ(reply.fit().renderScale, 2);
    // At an integer scale with nothing to reduce, the drawn image must equal the reference render
    // exactly.
    EXPECT_EQ(reply.drawnImage(), QuickLookFixtures::idleRender(SkinFactory(), 2));
}

// The thumbnail reads only the main window's sheets; where some of those are missing it still
// draws what a whole parse would (the generated ones included).
TEST_F(ThumbnailProviderTest, ASkinWithoutSomeMainWindowSheetsDrawsAsAWholeParseDoes)
{
    // Only three sheets are present, so the thumbnail must draw the rest as a full parse would,
    // generated sheets included.
    const SkinFactory skin = SkinFactory::withoutSheets()
                                 .sheet("MAIN", SkinFactory::Format::bmp)
                                 .sheet("EQMAIN", SkinFactory::Format::bmp)
                                 .sheet("PLEDIT", SkinFactory::Format::png);
    const QString path = skin.writeWsz(folder.path(), QStringLiteral("partial.wsz"));
    const ThumbnailReply reply = ThumbnailProvider::provideThumbnail(path, {275, 116}, {0, 0}, 1);
    EXPECT_EQ(reply.drawnImage(), QuickLookFixtures::idleRender(skin, 1));
}

TEST_F(ThumbnailProviderTest, PaintsNothingOutsideTheCentredImage)
{
    const QImage canvas
        = ThumbnailProvider::provideThumbnail(skinPath, {128, 128}, {128, 128}, 1).drawnImage();
    ASSERT_EQ(canvas.size(), QSize(128, 128));
    // The same rectangle as the centred 128 x 128 case in the fitting table.
    const QRect image(0, 37, 128, 54);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const int alpha = qAlpha(canvas.pixel(x, y));
            if (image.contains(x, y))
                ASSERT_EQ(alpha, 255) << x << ", " << y;
            else
                ASSERT_EQ(alpha, 0) << x << ", " << y;
        }
    }
}

TEST_F(ThumbnailProviderTest, AContextBeyondAnyImageSideDrawsNothing)
{
    // Contexts too large to allocate give a null drawn image instead of a failure.
    for (const double side : {3e9, 40000.0}) {
        const ThumbnailReply reply = ThumbnailProvider::provideThumbnail(skinPath, {128, 128}, {side, side}, 1);
        EXPECT_TRUE(reply.drawnImage().isNull()) << side;
    }
}

TEST_F(ThumbnailProviderTest, ReducesSmoothlyWhenOneSkinPixelDoesNotFit)
{
    const QString striped = QuickLookFixtures::stripedSkin().writeWsz(folder.path(), "striped.wsz");
    const ThumbnailReply reply
        = ThumbnailProvider::provideThumbnail(striped, {128, 128}, {0, 0}, 1);
    ASSERT_TRUE(reply.fit().smooth);
    // The columns alone are black or white; only interpolation makes greys of them.
    EXPECT_EQ(QuickLookFixtures::greyPixelCount(reply.image()), 0);
    EXPECT_GT(QuickLookFixtures::greyPixelCount(reply.drawnImage()), 500);
}

TEST_F(ThumbnailProviderTest, DrawsTheWholeWindowWhereTheRegionCutsItsShape)
{
    const SkinFactory skin = QuickLookFixtures::regionCutSkin();
    const QString path = skin.writeWsz(folder.path(), "cut.wsz");
    const SkinKit::Skin parsed = SkinKit::SkinParser::parse(skin.archive());
    const QImage clipped = SkinKit::MainWindowRenderer::render(
        parsed, SkinKit::MainWindowState::idle(), 1, true);
    // Checks the fixture first: the clipped render is transparent at the corner, so the loop below
    // proves the thumbnail ignores the region.
    ASSERT_EQ(qAlpha(clipped.pixel(0, 0)), 0) << "the fixture's region cuts the corner";

    const QImage canvas
        = ThumbnailProvider::provideThumbnail(path, {275, 116}, {0, 0}, 1).drawnImage();
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            ASSERT_EQ(qAlpha(canvas.pixel(x, y)), 255) << x << ", " << y;
}

TEST_F(ThumbnailProviderTest, OversizeMemberIsDroppedAndTheSkinStillShows)
{
    SkinFactory skin;
    // A 9 MiB member of zeros next to the main bitmap; the member is dropped and the bitmap still
    // gives an image.
    const QByteArray zip = SkinKitTestSupport::ZipBuilder()
                               .add("main.bmp", skin.members().value("main.bmp"))
                               .addZeros("huge.txt", 9 * 1024 * 1024)
                               .bytes();
    const QString path = folder.write("oversize.wsz", zip);
    const ThumbnailReply reply = ThumbnailProvider::provideThumbnail(path, {275, 116}, {0, 0}, 1);
    EXPECT_FALSE(reply.image().isNull());
}

TEST_F(ThumbnailProviderTest, SkinErrorsPropagate)
{
    using Kind = SkinKit::SkinError::Kind;
    struct Case {
        const char* name;
        QString path;
        Kind kind;
        QString descriptionStart;
    };
    // A text file, a missing path, a folder, a modern skin and a bitmapless ZIP. The first three
    // are all unreadable archives, so only the start of each description is compared.
    const Case cases[] = {
        {"text file", folder.write("broken.wsz", "just some text\n"), Kind::unreadableArchive,
         "Unreadable archive: "},
        {"missing file", folder.filePath("missing.wsz"), Kind::unreadableArchive,
         "Unreadable archive: "},
        {"folder", folder.path(), Kind::unreadableArchive, "Unreadable archive: "},
        {"modern skin", folder.write("modern.wsz", QuickLookFixtures::modernSkinZip()),
         Kind::modernSkin, "Modern (Winamp 3/5) skin; not supported"},
        {"no bitmaps", folder.write("empty.wsz", QuickLookFixtures::bitmaplessZip()),
         Kind::noBitmaps, "No classic skin bitmaps found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ThumbnailProvider::provideThumbnail(c.path, {256, 256}, {0, 0}, 1);
            ADD_FAILURE() << "no error";
        } catch (const SkinKit::SkinError& error) {
            EXPECT_EQ(error.kind, c.kind);
            EXPECT_TRUE(error.description().startsWith(c.descriptionStart))
                << error.description().toStdString();
        }
    }
}

} // namespace
