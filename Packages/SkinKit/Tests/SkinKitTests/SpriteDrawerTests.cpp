/*
 * Checks two jobs of SpriteDrawer. source finds a sprite's rectangle cut to the bounds of its
 * sheet and points at the sheet the skin holds. draw and drawClipped paint that source onto a
 * transparent 275 x 116 canvas at the sheet's own size.
 */
#include "SkinKit/Rendering/SpriteDrawer.h"

#include "SkinKit/Skin.h"
#include "SkinKit/SkinParser.h"
#include "SkinKitTestSupport/SkinFactory.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace SkinKit;
using SkinKitTestSupport::SkinFactory;

namespace {

const QString background = QStringLiteral("MAIN_WINDOW_BACKGROUND");

QImage canvas()
{
    QImage image(275, 116, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

TEST(SpriteDrawer, SourceIsTheSpriteCutToItsSheet)
{
    SkinFactory small;
    small.sheetSize("MAIN", {200, 100});
    struct Case {
        const char* id;
        SkinFactory factory;
        QString sprite;
        std::optional<QRect> rect;
    };
    // With MAIN shrunk to 200 x 100, the full-window background is cut to that size, and an
    // unknown name gives no source at all.
    const Case cases[] = {
        {"whole", SkinFactory(), background, QRect(0, 0, 275, 116)},
        {"smallSheet", small, background, QRect(0, 0, 200, 100)},
        {"unknownSprite", SkinFactory(), QStringLiteral("NO_SUCH_SPRITE"), std::nullopt},
    };
    for (const Case& c : cases) {
        const Skin skin = SkinParser::parse(c.factory.archive());
        QImage image = canvas();
        QPainter painter(&image);
        const std::optional<SpriteDrawer::Source> source = SpriteDrawer(painter, skin).source(c.sprite);
        EXPECT_EQ(source ? std::optional(source->rect) : std::nullopt, c.rect) << c.id;
        if (source) {
            // The pointer must be the address of the skin's own MAIN entry, not of a copy.
            EXPECT_EQ(source->sheet, &*skin.sheets().constFind("MAIN")) << c.id;
        }
    }
}

TEST(SpriteDrawer, DrawsFromTheSheetAtItsOwnSizeAndHonoursTheClip)
{
    SkinFactory factory;
    factory.sheetSize("MAIN", {200, 100});
    const Skin skin = SkinParser::parse(factory.archive());
    const QRgb sheetPixel = factory.expectedColor("MAIN", {150, 50});

    QImage drawn = canvas();
    {
        QPainter painter(&drawn);
        SpriteDrawer(painter, skin).draw(background, {0, 0});
    }
    EXPECT_EQ(drawn.pixel(150, 50), sheetPixel);
    // Beyond the 200-px sheet the canvas stays transparent, so the sheet is never stretched to the
    // sprite's 275 px.
    EXPECT_EQ(qAlpha(drawn.pixel(250, 50)), 0); // never stretched to the sprite's size

    QImage clipped = canvas();
    {
        QPainter painter(&clipped);
        SpriteDrawer(painter, skin).drawClipped(background, {0, 0}, QRectF(100, 40, 60, 20));
        // drawClipped must restore the painter's clip before it returns. The clip spans x 100 to
        // 160 and y 40 to 60, so the probes at x 99 and y 60 lie just outside it.
        EXPECT_FALSE(painter.hasClipping()); // the painter comes back as it was
    }
    EXPECT_EQ(clipped.pixel(150, 50), sheetPixel);
    EXPECT_EQ(qAlpha(clipped.pixel(99, 50)), 0);
    EXPECT_EQ(qAlpha(clipped.pixel(150, 60)), 0);
}
