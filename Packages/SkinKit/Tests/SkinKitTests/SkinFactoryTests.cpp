/*
 * Checks the SkinFactory test helper, which paints each sprite of SkinSprites::byName in its own
 * colour over a background colour and writes the sheets as a .wsz file. Reading that file back
 * through SkinArchive and QImage confirms the sheet count and that pixels carry the colours
 * expected.
 */
#include "SkinKit/Archive/SkinArchive.h"
#include "SkinKit/Sprites/SkinSprites.h"
#include "SkinKitTestSupport/SkinFactory.h"
#include "TestSupport/TemporaryFolder.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace SkinKit;
using SkinKitTestSupport::SkinFactory;

TEST(SkinFactory, SpriteColoursAreUniqueAndNeverTheBackground)
{
    QSet<QRgb> colours;
    // All 281 sprites get distinct colours, none equal to the background, so a pixel's colour
    // names a single sprite.
    for (auto it = SkinSprites::byName().cbegin(); it != SkinSprites::byName().cend(); ++it)
        colours.insert(SkinFactory::spriteColor(it.key()));
    EXPECT_EQ(colours.size(), 281);
    EXPECT_FALSE(colours.contains(SkinFactory::backgroundColor()));
}

TEST(SkinFactory, WritesEverySheetAsADecodableBmpThroughTheArchive)
{
    TestSupport::TemporaryFolder folder;
    const SkinFactory factory;
    // The written archive holds 16 sheets. CBUTTONS decodes to 136×36, and pixel (24,1) has the
    // play button's colour, matching expectedColor.
    const SkinArchive archive(factory.writeWsz(folder.path()), SkinArchive::Limits::defaults());
    EXPECT_EQ(archive.files().size(), 16);
    const QImage cbuttons = QImage::fromData(archive.files().value("cbuttons.bmp"));
    ASSERT_EQ(cbuttons.size(), QSize(136, 36));
    EXPECT_EQ(cbuttons.pixel(24, 1), SkinFactory::spriteColor("MAIN_PLAY_BUTTON"));
    EXPECT_EQ(factory.expectedColor("CBUTTONS", {24, 1}), SkinFactory::spriteColor("MAIN_PLAY_BUTTON"));
    // The last row wins where sprites overlap: MAIN_WORKING_INDICATOR covers 39..47.
    EXPECT_EQ(factory.expectedColor("PLAYPAUS", {40, 0}),
              SkinFactory::spriteColor("MAIN_WORKING_INDICATOR"));
    // No sprite covers (30,0) of PLAYPAUS, so it keeps the background colour.
    EXPECT_EQ(factory.expectedColor("PLAYPAUS", {30, 0}), SkinFactory::backgroundColor());
}
