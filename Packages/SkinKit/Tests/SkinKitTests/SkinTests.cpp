/*
 * Checks how a Skin maps sprite names onto its sheets and crops images from them. Each test builds
 * a skin from only the named factory sheets, so whether a sheet is present decides which location
 * resolve returns. image, frameImage and bandFrameImage then cut pixels from that location. The
 * factory's expectedColor says what each cropped pixel must be.
 */
#include "SkinKit/Parsers/VisColorParser.h"
#include "SkinKit/Skin.h"
#include "SkinKitTestSupport/SkinFactory.h"

#include <gtest/gtest.h>

using namespace SkinKit;
using SkinKitTestSupport::SkinFactory;

namespace {

// A skin holding exactly the named sheets, drawn by the factory.
Skin skinWith(const QStringList& names, const SkinFactory& factory = SkinFactory())
{
    // Only the listed names become sheets, and the fallback cases rely on every other sheet being
    // missing.
    QHash<QString, QImage> sheets;
    for (const QString& name : names)
        sheets.insert(name, factory.image(name).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return Skin(sheets, VisColorParser::defaults(), SkinRegion::empty(), PlaylistStyle::defaults(), {},
                {}, SkinCursors::empty(), {});
}

// Builds an expected resolve result from a sheet name and a rectangle, kept optional so it can
// stand beside std::nullopt.
std::optional<Skin::Resolved> at(const char* sheet, double x, double y, double w, double h)
{
    return Skin::Resolved{sheet, QRectF(x, y, w, h)};
}

// The crop shows the factory's colours of the sheet from (x, y) on.
void expectCropOf(const QImage& image, const SkinFactory& factory, const char* sheet, int x, int y)
{
    // A null crop fails here, since the loops would otherwise check no pixel and pass.
    ASSERT_FALSE(image.isNull());
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px)
            ASSERT_EQ(image.pixel(px, py), factory.expectedColor(sheet, {x + px, y + py}))
                << sheet << " " << px << "," << py;
}

} // namespace

TEST(Skin, DigitsPreferTheExtendedSheet)
{
    // DIGIT_3 sits three 9-px cells in, at x 27, on either sheet. With NUMS_EX present the plain
    // name goes there, and without it the _EX name falls back to NUMBERS.
    EXPECT_EQ(skinWith({"NUMBERS", "NUMS_EX"}).resolve("DIGIT_3"), at("NUMS_EX", 27, 0, 9, 13));
    EXPECT_EQ(skinWith({"NUMBERS"}).resolve("DIGIT_3_EX"), at("NUMBERS", 27, 0, 9, 13));
    EXPECT_EQ(skinWith({"NUMS_EX"}).resolve("MINUS_SIGN"), at("NUMS_EX", 99, 0, 9, 13));
    // The minus sprites differ in shape: 9 x 13 in NUMS_EX, but a 5 x 1 bar at (20, 6) in NUMBERS.
    EXPECT_EQ(skinWith({"NUMBERS"}).resolve("MINUS_SIGN_EX"), at("NUMBERS", 20, 6, 5, 1));
    EXPECT_EQ(skinWith({"MAIN"}).resolve("DIGIT_0"), std::nullopt);
}

TEST(Skin, FallbacksApplyOnlyWithoutTheOwnSheet)
{
    const Skin withoutEqEx = skinWith({"EQMAIN"});
    // Without EQ_EX these sprites take EQMAIN rectangles, but once EQ_EX is present its own
    // rectangles win.
    EXPECT_EQ(withoutEqEx.resolve("EQ_MAXIMIZE_BUTTON_ACTIVE"), at("EQMAIN", 254, 152, 9, 9));
    EXPECT_EQ(withoutEqEx.resolve("EQ_SHADE_BACKGROUND"), at("EQMAIN", 0, 149, 275, 14));
    const Skin withEqEx = skinWith({"EQMAIN", "EQ_EX"});
    EXPECT_EQ(withEqEx.resolve("EQ_MAXIMIZE_BUTTON_ACTIVE"), at("EQ_EX", 1, 38, 9, 9));
    EXPECT_EQ(withEqEx.resolve("EQ_SHADE_BACKGROUND"), at("EQ_EX", 0, 15, 275, 14));

    EXPECT_EQ(skinWith({"VOLUME"}).resolve("MAIN_BALANCE_BACKGROUND"), at("VOLUME", 0, 0, 38, 420));
    EXPECT_EQ(skinWith({"MAIN"}).resolve("MAIN_BALANCE_THUMB"), std::nullopt);
    EXPECT_EQ(skinWith({"MAIN"}).resolve("NOPE"), std::nullopt);
    // A known sprite whose sheet is missing resolves to nothing, just like an unknown name.
    EXPECT_EQ(skinWith({"MAIN"}).resolve("MAIN_PLAY_BUTTON"), std::nullopt);
}

TEST(Skin, ImageCropsTheSpriteAndLeavesTheSheetAlone)
{
    const SkinFactory factory;
    const Skin skin = skinWith({"CBUTTONS", "MAIN"}, factory);
    // The cache key changes when an image is modified, so an equal key shows that cropping left
    // the stored sheet untouched.
    const qint64 before = skin.sheets().value("CBUTTONS").cacheKey();
    const QImage play = skin.image("MAIN_PLAY_BUTTON");
    EXPECT_EQ(play.size(), QSize(23, 18));
    expectCropOf(play, factory, "CBUTTONS", 23, 0);
    EXPECT_EQ(skin.sheets().value("CBUTTONS").cacheKey(), before);
    EXPECT_TRUE(skin.image("NOPE").isNull());

    SkinFactory small;
    // Sprites are clipped to the sheet: the 23 x 18 play button at x 23 keeps 30 - 23 = 7 columns
    // and 10 rows of a 30 x 10 sheet.
    small.sheetSize("MAIN", {200, 100}).sheetSize("CBUTTONS", {30, 10});
    const Skin smallSkin = skinWith({"MAIN", "CBUTTONS"}, small);
    EXPECT_EQ(smallSkin.image("MAIN_WINDOW_BACKGROUND").size(), QSize(200, 100));
    EXPECT_EQ(smallSkin.image("MAIN_PLAY_BUTTON").size(), QSize(7, 10));
    EXPECT_TRUE(smallSkin.image("MAIN_STOP_BUTTON").isNull());
}

TEST(Skin, FrameImagesOfAStrip)
{
    const SkinFactory factory;
    const Skin skin = skinWith({"VOLUME"}, factory);
    // Volume frames are 68 x 13 and step 15 px down the sheet, so frame 27 starts at y 27 x 15 =
    // 405.
    const QImage first = skin.frameImage("MAIN_VOLUME_BACKGROUND", 0);
    EXPECT_EQ(first.size(), QSize(68, 13));
    expectCropOf(first, factory, "VOLUME", 0, 0);
    expectCropOf(skin.frameImage("MAIN_VOLUME_BACKGROUND", 27), factory, "VOLUME", 0, 405);
    // Frame 28, a negative frame and both int64 extremes all give null images.
    for (const std::int64_t frame : {std::int64_t(28), std::int64_t(-1), INT64_MAX, INT64_MIN})
        EXPECT_TRUE(skin.frameImage("MAIN_VOLUME_BACKGROUND", frame).isNull()) << frame;
    // Through the fallback, the balance strip is 38 px wide.
    EXPECT_EQ(skin.frameImage("MAIN_BALANCE_BACKGROUND", 3).size(), QSize(38, 13));

    SkinFactory shortVolume;
    // On a 300-px-tall sheet, frame 19 spans y 285 to 298 and fits, while frame 20 would start at
    // 300 and is refused.
    shortVolume.sheetSize("VOLUME", {68, 300});
    const Skin shortSkin = skinWith({"VOLUME"}, shortVolume);
    EXPECT_FALSE(shortSkin.frameImage("MAIN_VOLUME_BACKGROUND", 19).isNull());
    EXPECT_TRUE(shortSkin.frameImage("MAIN_VOLUME_BACKGROUND", 20).isNull());
}

TEST(Skin, BandFrameImages)
{
    const SkinFactory factory;
    const Skin skin = skinWith({"EQMAIN"}, factory);
    struct Case {
        std::int64_t band;
        int x;
        int y;
    };
    // Bands step 15 px across, from x 13 to x 208 for band 13, and band 14 wraps to a second row
    // 65 px lower, at y 229.
    for (const Case c : {Case{0, 13, 164}, Case{13, 208, 164}, Case{14, 13, 229}, Case{27, 208, 229}}) {
        const QImage cell = skin.bandFrameImage("EQ_SLIDER_BACKGROUND", c.band);
        EXPECT_EQ(cell.size(), QSize(14, 63)) << c.band;
        expectCropOf(cell, factory, "EQMAIN", c.x, c.y);
    }
    EXPECT_TRUE(skin.bandFrameImage("EQ_SLIDER_BACKGROUND", 28).isNull());
    EXPECT_TRUE(skin.bandFrameImage("EQ_SLIDER_BACKGROUND", -1).isNull());

    SkinFactory narrow;
    narrow.sheetSize("EQMAIN", {221, 315});
    // At 221 px wide, band 13 would need x 208 + 14 = 222 and is refused, while band 12 ends at
    // 207.
    EXPECT_TRUE(skinWith({"EQMAIN"}, narrow).bandFrameImage("EQ_SLIDER_BACKGROUND", 13).isNull());
    EXPECT_FALSE(skinWith({"EQMAIN"}, narrow).bandFrameImage("EQ_SLIDER_BACKGROUND", 12).isNull());
}

TEST(Skin, UsesNumsExFollowsTheSheet)
{
    EXPECT_TRUE(skinWith({"NUMS_EX"}).usesNumsEx());
    EXPECT_FALSE(skinWith({"NUMBERS"}).usesNumsEx());
}
