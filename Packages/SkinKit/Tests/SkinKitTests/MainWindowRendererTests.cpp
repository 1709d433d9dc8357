/*
 * Tests MainWindowRenderer on a SkinFactory skin where each sprite pixel has a colour that
 * identifies it, so reading one rendered pixel shows which sprite and offset landed there. render
 * draws the whole window. renderBase draws only the focus-dependent static layer, and
 * renderDynamic paints the state-dependent parts over a given base. The tests cover scale limits,
 * lamps, digits, sliders, toggles, the marquee, the visualizer, clipping to the skin region, and
 * draw into a caller's painter. Most expectations are absolute window coordinates at scale 1.
 */
#include "SkinKit/Rendering/MainWindowRenderer.h"

#include "SkinKit/Rendering/MainWindowState.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinParser.h"
#include "SkinKit/Text/MarqueeLayout.h"
#include "SkinKitTestSupport/SkinFactory.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <limits>

using namespace SkinKit;
using SkinKitTestSupport::SkinFactory;

namespace {

// A parsed SkinFactory skin and the colours the renderer should put where: every sprite
// rectangle holds its own colour, so a pixel says which sprite landed there.
struct RenderedSkin {
    // Declared before skin so it is initialised first, since skin's initialiser reads
    // this->factory.
    SkinFactory factory;
    Skin skin;

    // The initialiser must read this->factory, because the parameter has already been moved from
    // by then.
    explicit RenderedSkin(SkinFactory factory = withColours())
        : factory(std::move(factory)), skin(SkinParser::parse(this->factory.archive()))
    {
    }

    static SkinFactory withColours()
    {
        SkinFactory factory;
        // Adds a 24-entry viscolor.txt; visColour below gives the colour the tests expect for each
        // of its slots.
        factory.member("viscolor.txt", SkinFactory::visColorText(24));
        return factory;
    }

    // The colour of `sprite` at `offset` from its top-left corner, as this skin resolves it.
    QRgb sprite(const QString& name, QPoint offset = {}) const
    {
        const std::optional<Skin::Resolved> resolved = skin.resolve(name);
        // A sprite the skin cannot resolve reads as 0, which is transparent black.
        if (!resolved)
            return 0;
        return factory.expectedColor(resolved->sheet, resolved->rect.topLeft().toPoint() + offset);
    }

    // The window background's colour at a window pixel.
    QRgb background(QPoint at) const { return sprite("MAIN_WINDOW_BACKGROUND", at); }

    // One frame of a slider strip, at an offset inside the frame.
    QRgb frame(const QString& name, int frameIndex, QPoint offset) const
    {
        // Slider background frames are stacked vertically 15 pixels apart, so frame 27 starts 405
        // pixels down the strip.
        return sprite(name, offset + QPoint(0, 15 * frameIndex));
    }
};

QRgb visColour(int slot)
{
    // Expected rendered colour of visualizer colour slot n; slot 18, for example, is qRgb(18, 28,
    // 38).
    return qRgb(slot, 10 + slot, 20 + slot);
}

MainWindowStatus status(Transport transport, TimeMode mode = TimeMode::elapsed,
                        std::optional<qint64> channels = 2)
{
    // The arguments are 65 s elapsed, 200 s duration, 128 kbps, 44100 Hz and the given channel
    // count. In elapsed mode, 65 s shows as 01:05.
    return MainWindowStatus(transport, mode, 65, 200, 128, 44100, channels);
}

MainWindowState stateWith(const MainWindowStatus& status)
{
    MainWindowState state(status);
    // A non-empty title, so marquee tests compare against real text.
    state.marqueeText = QStringLiteral("Title");
    return state;
}

// Exactly the pixels of `expected` at every point of `area`.
void expectArea(const QImage& image, const QRect& area, const std::function<QRgb(QPoint)>& expected)
{
    // QRect right() and bottom() are inclusive, so every pixel of area is checked. The ASSERT
    // stops this helper at the first mismatch.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ASSERT_EQ(image.pixel(x, y), expected(QPoint(x, y))) << "at " << x << "," << y;
    }
}

void expectBackground(const RenderedSkin& r, const QImage& image, const QRect& area)
{
    expectArea(image, area, [&](QPoint p) { return r.background(p); });
}

TEST(MainWindowRenderer, ScaleBelowOneCountsAsOne)
{
    const RenderedSkin r;
    // Zero and negative scales render at the 275 by 116 size of scale 1.
    for (const int scale : {0, -3, 1})
        EXPECT_EQ(MainWindowRenderer::render(r.skin, MainWindowState::idle(), scale, false).size(),
                  QSize(275, 116))
            << scale;
}

TEST(MainWindowRenderer, ScaleTwoDrawsEverySkinPixelAsATwoByTwoBlock)
{
    const RenderedSkin r;
    const MainWindowState& state = MainWindowState::webampScreenshot();
    const QImage one = MainWindowRenderer::render(r.skin, state, 1, false);
    const QImage two = MainWindowRenderer::render(r.skin, state, 2, false);
    ASSERT_EQ(two.size(), QSize(550, 232));
    EXPECT_EQ(two.format(), QImage::Format_ARGB32_Premultiplied);
    // The visualizer shifts its ramp by scale, so compare everything outside it.
    const QRect visualizer(24, 43, 76, 16);
    for (int y = 0; y < 116; ++y) {
        for (int x = 0; x < 275; ++x) {
            if (visualizer.contains(x, y))
                continue;
            const QRgb pixel = one.pixel(x, y);
            // Each scale-1 pixel must appear unchanged in all four pixels of its 2 by 2 block.
            ASSERT_EQ(two.pixel(2 * x, 2 * y), pixel) << x << "," << y;
            ASSERT_EQ(two.pixel(2 * x + 1, 2 * y), pixel) << x << "," << y;
            ASSERT_EQ(two.pixel(2 * x, 2 * y + 1), pixel) << x << "," << y;
            ASSERT_EQ(two.pixel(2 * x + 1, 2 * y + 1), pixel) << x << "," << y;
        }
    }
}

TEST(MainWindowRenderer, ScaleAboveTheCapGivesNoImage)
{
    const RenderedSkin r;
    const MainWindowState& state = MainWindowState::idle();
    // Scale 17 gives a null image. maxScale yields 4400 by 1856, which is 275 and 116 times 16.
    EXPECT_TRUE(MainWindowRenderer::render(r.skin, state, 17, false).isNull());
    // int max is rejected as well, and clipping does not change that.
    EXPECT_TRUE(MainWindowRenderer::render(r.skin, state, std::numeric_limits<int>::max(), true).isNull());
    EXPECT_TRUE(MainWindowRenderer::renderBase(r.skin, true, 17).isNull());
    const QImage base = MainWindowRenderer::renderBase(r.skin, true, 1);
    // renderDynamic rejects an over-cap scale even when it is given a valid base.
    EXPECT_TRUE(MainWindowRenderer::renderDynamic(base, r.skin, state, 17).isNull());
    EXPECT_EQ(MainWindowRenderer::render(r.skin, state, MainWindowRenderer::maxScale, false).size(),
              QSize(4400, 1856));
}

TEST(MainWindowRenderer, BaseLayerHoldsBackgroundTitleBarClutterBarAndTransport)
{
    const RenderedSkin r;
    const QImage focused = MainWindowRenderer::renderBase(r.skin, true, 1);
    const QImage unfocused = MainWindowRenderer::renderBase(r.skin, false, 1);

    EXPECT_EQ(focused.pixel(150, 50), r.background({150, 50}));
    EXPECT_EQ(focused.pixel(100, 5), r.sprite("MAIN_TITLE_BAR_SELECTED", {100, 5}));
    // Focus alone chooses between the selected and plain title bar sprites.
    EXPECT_EQ(unfocused.pixel(100, 5), r.sprite("MAIN_TITLE_BAR", {100, 5}));
    // The clutter bar background fills the 8 by 43 block at (10, 22), which spans the clutter
    // buttons' y 25 to 62.
    expectArea(focused, QRect(10, 22, 8, 43),
               [&](QPoint p) { return r.sprite("MAIN_CLUTTER_BAR_BACKGROUND", p - QPoint(10, 22)); });

    const QList<std::pair<QString, QRect>> transport{
        {"MAIN_PREVIOUS_BUTTON", {16, 88, 23, 18}}, {"MAIN_PLAY_BUTTON", {39, 88, 23, 18}},
        {"MAIN_PAUSE_BUTTON", {62, 88, 23, 18}},    {"MAIN_STOP_BUTTON", {85, 88, 23, 18}},
        {"MAIN_NEXT_BUTTON", {108, 88, 22, 18}},    {"MAIN_EJECT_BUTTON", {136, 89, 22, 16}},
    };
    for (const auto& [name, rect] : transport)
        expectArea(focused, rect, [&](QPoint p) { return r.sprite(name, p - rect.topLeft()); });
    // The next sprite is 23 wide; its button 22: the last column stays background.
    expectBackground(r, focused, QRect(130, 88, 6, 18));

    // No lamps, digits, text, sliders or toggles.
    for (const QPoint p : {QPoint(26, 28), QPoint(24, 28), QPoint(48, 26), QPoint(38, 26),
                           QPoint(30, 50), QPoint(115, 30), QPoint(112, 44), QPoint(215, 45),
                           QPoint(110, 60), QPoint(180, 60), QPoint(220, 60), QPoint(245, 60),
                           QPoint(20, 75), QPoint(170, 92), QPoint(215, 92)})
        EXPECT_EQ(focused.pixel(p), r.background(p)) << p.x() << "," << p.y();
}

TEST(MainWindowRenderer, SkinWithoutBackgroundGetsTheDarkGreyFill)
{
    const RenderedSkin r;
    // Rebuilds the Skin from the same parts with only the MAIN sheet removed.
    QHash<QString, QImage> sheets = r.skin.sheets();
    sheets.remove("MAIN");
    const Skin noMain(sheets, r.skin.visColors(), r.skin.region(), r.skin.playlistStyle(),
                      r.skin.warnings(), r.skin.fallbacks(), r.skin.cursors(), r.skin.generatedSheets());
    const QImage base = MainWindowRenderer::renderBase(noMain, true, 1);
    // Without MAIN, the fill covers the whole window, corners included.
    for (const QPoint p : {QPoint(150, 50), QPoint(0, 115), QPoint(274, 80)})
        EXPECT_EQ(base.pixel(p), qRgb(26, 26, 26)) << p.x() << "," << p.y();
}

TEST(MainWindowRenderer, SmallBackgroundLeavesTheRestTransparent)
{
    SkinFactory factory;
    // A MAIN sheet of 200 by 100 is smaller than the 275 by 116 window.
    factory.sheetSize("MAIN", {200, 100});
    const RenderedSkin r(factory);
    const QImage base = MainWindowRenderer::renderBase(r.skin, true, 1);
    EXPECT_EQ(base.pixel(150, 50), r.background({150, 50}));
    // Beyond the small sheet the pixels stay transparent: the grey fill is used only when MAIN is
    // absent.
    EXPECT_EQ(qAlpha(base.pixel(250, 50)), 0);
    EXPECT_EQ(qAlpha(base.pixel(150, 110)), 0);
}

TEST(MainWindowRenderer, StoppedStateDrawsNoTimeNoTextAndDarkChannelLamps)
{
    const RenderedSkin r;
    const QImage image = MainWindowRenderer::render(r.skin, stateWith(status(Transport::stopped)), 1, false);
    // When stopped, the stopped lamp fills the 9 by 9 cell at (26, 28).
    expectArea(image, QRect(26, 28, 9, 9),
               [&](QPoint p) { return r.sprite("MAIN_STOPPED_INDICATOR", p - QPoint(26, 28)); });
    expectBackground(r, image, QRect(24, 28, 2, 9));      // no working lamp
    // The minus cell at 38 and the four digits end at x 98, and all of it stays background.
    expectBackground(r, image, QRect(38, 26, 61, 13));    // no minus cell, no digits
    expectBackground(r, image, QRect(111, 43, 15, 6));    // no kbps
    expectBackground(r, image, QRect(156, 43, 10, 6));    // no kHz
    // With the transport stopped, neither channel lamp is selected even though channels is 2.
    EXPECT_EQ(image.pixel(212, 41), r.sprite("MAIN_MONO"));
    EXPECT_EQ(image.pixel(239, 41), r.sprite("MAIN_STEREO"));
}

TEST(MainWindowRenderer, LampsFollowTheTransport)
{
    const RenderedSkin r;
    const QImage playing = MainWindowRenderer::render(r.skin, stateWith(status(Transport::playing)), 1, false);
    // The work lamp spans x 24 to 26. The playing indicator is drawn at 26, with sprite offsets
    // taken from 26, but only its columns 27 to 34 remain visible, so the work lamp is painted
    // over its first column.
    expectArea(playing, QRect(24, 28, 3, 9),
               [&](QPoint p) { return r.sprite("MAIN_NOT_WORKING_INDICATOR", p - QPoint(24, 28)); });
    expectArea(playing, QRect(27, 28, 8, 9),
               [&](QPoint p) { return r.sprite("MAIN_PLAYING_INDICATOR", p - QPoint(26, 28)); });
    expectBackground(r, playing, QRect(23, 28, 1, 9));

    const QImage loading = MainWindowRenderer::render(r.skin, stateWith(status(Transport::loading)), 1, false);
    expectArea(loading, QRect(24, 28, 3, 9),
               [&](QPoint p) { return r.sprite("MAIN_WORKING_INDICATOR", p - QPoint(24, 28)); });
    // Loading has no main indicator, so the cell right of the work lamp stays background.
    expectBackground(r, loading, QRect(27, 28, 8, 9));

    const QImage paused = MainWindowRenderer::render(r.skin, stateWith(status(Transport::paused)), 1, false);
    expectArea(paused, QRect(26, 28, 9, 9),
               [&](QPoint p) { return r.sprite("MAIN_PAUSED_INDICATOR", p - QPoint(26, 28)); });
    // Paused has no work lamp, so x 24 and 25 stay background.
    expectBackground(r, paused, QRect(24, 28, 2, 9));
}

TEST(MainWindowRenderer, TimeDigitsAndMediaFieldsWhilePlaying)
{
    const RenderedSkin r;
    const QImage image = MainWindowRenderer::render(r.skin, stateWith(status(Transport::paused)), 1, false);
    // 01:05 elapsed, counting up: the blank minus cell, then the digits, from NUMS_EX.
    expectArea(image, QRect(38, 26, 9, 13),
               [&](QPoint p) { return r.sprite("NO_MINUS_SIGN", p - QPoint(38, 26)); });
    // The digit cells are 9 wide at x 48 and 60 for minutes and 78 and 90 for seconds; the colon
    // sits in the gap between 69 and 78.
    const QList<std::pair<int, QString>> digits{
        {48, "DIGIT_0"}, {60, "DIGIT_1"}, {78, "DIGIT_0"}, {90, "DIGIT_5"}};
    for (const auto& [x, name] : digits)
        expectArea(image, QRect(x, 26, 9, 13), [&](QPoint p) { return r.sprite(name, p - QPoint(x, 26)); });
    // When both digit sheets exist, digit sprites resolve from NUMS_EX.
    EXPECT_EQ(r.skin.resolve("DIGIT_5")->sheet, "NUMS_EX");

    // Bitrate and sample-rate text are drawn with the skin's own text images: "128" at x 111 and
    // "44" at x 156.
    const QImage kbps = r.skin.textImage("128");
    const QImage khz = r.skin.textImage("44");
    expectArea(image, QRect(111, 43, 15, 6), [&](QPoint p) { return kbps.pixel(p - QPoint(111, 43)); });
    expectArea(image, QRect(156, 43, 10, 6), [&](QPoint p) { return khz.pixel(p - QPoint(156, 43)); });
    EXPECT_EQ(image.pixel(212, 41), r.sprite("MAIN_MONO"));
    // Two channels select the stereo lamp; one channel selects mono instead.
    EXPECT_EQ(image.pixel(239, 41), r.sprite("MAIN_STEREO_SELECTED"));

    const QImage mono = MainWindowRenderer::render(
        r.skin, stateWith(status(Transport::playing, TimeMode::elapsed, 1)), 1, false);
    EXPECT_EQ(mono.pixel(212, 41), r.sprite("MAIN_MONO_SELECTED"));
    EXPECT_EQ(mono.pixel(239, 41), r.sprite("MAIN_STEREO"));
}

TEST(MainWindowRenderer, MinusCellComesFromTheDigitSheetThatIsThere)
{
    const RenderedSkin withNumsEx;
    const QImage ex = MainWindowRenderer::render(
        withNumsEx.skin, stateWith(status(Transport::playing, TimeMode::remaining)), 1, false);
    expectArea(ex, QRect(38, 26, 9, 13),
               [&](QPoint p) { return withNumsEx.sprite("MINUS_SIGN_EX", p - QPoint(38, 26)); });

    SkinFactory factory = RenderedSkin::withColours();
    factory.sheet("NUMS_EX", SkinFactory::Format::absent);
    const RenderedSkin plain(factory);
    const QImage bar = MainWindowRenderer::render(
        plain.skin, stateWith(status(Transport::playing, TimeMode::remaining)), 1, false);
    // Without NUMS_EX, the minus is a single 5 by 1 bar at (38, 32), taken from the NUMBERS sheet
    // at (20, 6). The rest of the 9 by 13 cell stays background, as the next three checks show.
    expectArea(bar, QRect(38, 32, 5, 1),
               [&](QPoint p) { return plain.sprite("MINUS_SIGN", p - QPoint(38, 32)); });
    EXPECT_EQ(plain.sprite("MINUS_SIGN"), plain.factory.expectedColor("NUMBERS", {20, 6}));
    expectBackground(plain, bar, QRect(38, 26, 9, 6));
    expectBackground(plain, bar, QRect(43, 32, 4, 1));
    expectBackground(plain, bar, QRect(38, 33, 9, 6));
}

TEST(MainWindowRenderer, SlidersPlaceTheirThumbs)
{
    const RenderedSkin r;
    MainWindowState state = stateWith(status(Transport::stopped));
    // Full volume, full-left balance, and position 0.6.
    state.volume = 1;
    state.balance = -1;
    state.position = 0.6;
    const QImage image = MainWindowRenderer::render(r.skin, state, 1, false);
    // Volume 1 puts the 14-wide thumb at x 158, the right end of the 51-wide track at 107, over
    // background frame 27.
    expectArea(image, QRect(158, 58, 14, 11),
               [&](QPoint p) { return r.sprite("MAIN_VOLUME_THUMB", p - QPoint(158, 58)); });
    expectArea(image, QRect(107, 57, 51, 13),
               [&](QPoint p) { return r.frame("MAIN_VOLUME_BACKGROUND", 27, p - QPoint(107, 57)); });
    expectArea(image, QRect(177, 58, 14, 11),
               [&](QPoint p) { return r.sprite("MAIN_BALANCE_THUMB", p - QPoint(177, 58)); });
    // Balance -1 puts the thumb at the track's left edge, 177. The background is frame 27, drawn
    // from 177, and shows right of the thumb; the full-right case below uses frame 27 too.
    expectArea(image, QRect(191, 57, 24, 13),
               [&](QPoint p) { return r.frame("MAIN_BALANCE_BACKGROUND", 27, p - QPoint(177, 57)); });
    // The position track spans x 16 to 263 and its thumb is 29 wide. 0.6 × (248 - 29) = 131.4, so
    // the thumb lands at 16 + 131 = 147.
    expectArea(image, QRect(147, 72, 29, 10),
               [&](QPoint p) { return r.sprite("MAIN_POSITION_SLIDER_THUMB", p - QPoint(147, 72)); });
    expectArea(image, QRect(16, 72, 131, 10),
               [&](QPoint p) { return r.sprite("MAIN_POSITION_SLIDER_BACKGROUND", p - QPoint(16, 72)); });

    state.balance = 1;
    // With no position there is no thumb, and the full 248-wide track stays visible.
    state.position.reset();
    const QImage right = MainWindowRenderer::render(r.skin, state, 1, false);
    // Balance 1 puts the thumb at 177 + 24 = 201, the right end of the 38-wide track.
    expectArea(right, QRect(201, 58, 14, 11),
               [&](QPoint p) { return r.sprite("MAIN_BALANCE_THUMB", p - QPoint(201, 58)); });
    expectArea(right, QRect(177, 57, 24, 13),
               [&](QPoint p) { return r.frame("MAIN_BALANCE_BACKGROUND", 27, p - QPoint(177, 57)); });
    expectArea(right, QRect(16, 72, 248, 10),
               [&](QPoint p) { return r.sprite("MAIN_POSITION_SLIDER_BACKGROUND", p - QPoint(16, 72)); });
}

TEST(MainWindowRenderer, NonFiniteSliderValuesDrawNoThumb)
{
    const RenderedSkin r;
    MainWindowState state = stateWith(status(Transport::stopped));
    // NaN and infinite values must draw no thumb at all.
    state.volume = std::numeric_limits<float>::quiet_NaN();
    state.balance = std::numeric_limits<float>::infinity();
    state.position = std::numeric_limits<double>::quiet_NaN();
    const QImage image = MainWindowRenderer::render(r.skin, state, 1, false);
    // Scans whole rows through each slider for any thumb's top-left colour; every sprite pixel's
    // colour is distinct, so finding it would mean a thumb was drawn.
    for (int x = 0; x < 275; ++x) {
        EXPECT_NE(image.pixel(x, 60), r.sprite("MAIN_VOLUME_THUMB")) << x;
        EXPECT_NE(image.pixel(x, 60), r.sprite("MAIN_BALANCE_THUMB")) << x;
        EXPECT_NE(image.pixel(x, 75), r.sprite("MAIN_POSITION_SLIDER_THUMB")) << x;
    }
}

TEST(MainWindowRenderer, TogglesFollowTheirFlags)
{
    const RenderedSkin r;
    MainWindowState state = stateWith(status(Transport::stopped));
    const QImage dark = MainWindowRenderer::render(r.skin, state, 1, false);
    // Each lit flag swaps its button to the "_SELECTED" sprite of the same name.
    state.eqOpen = state.playlistOpen = state.shuffle = state.repeatOn = true;
    const QImage lit = MainWindowRenderer::render(r.skin, state, 1, false);
    const QList<std::tuple<QPoint, QString>> toggles{
        {{219, 58}, "MAIN_EQ_BUTTON"}, {{242, 58}, "MAIN_PLAYLIST_BUTTON"},
        {{164, 89}, "MAIN_SHUFFLE_BUTTON"}, {{210, 89}, "MAIN_REPEAT_BUTTON"}};
    for (const auto& [origin, name] : toggles) {
        EXPECT_EQ(dark.pixel(origin), r.sprite(name)) << name.toStdString();
        EXPECT_EQ(lit.pixel(origin), r.sprite(name + "_SELECTED")) << name.toStdString();
    }
}

TEST(MainWindowRenderer, LongTitleScrollsInsideTheStripOnly)
{
    const RenderedSkin r;
    MainWindowState state = stateWith(status(Transport::playing));
    state.marqueeText = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789abcd");  // 40
    // The step scrolls the 40-character title. The existing comment below traces the resulting
    // offset.
    state.marqueeStep = 46;
    const QImage image = MainWindowRenderer::render(r.skin, state, 1, false);
    MainWindowState other = state;
    other.marqueeText = QStringLiteral("zyxwvutsrqponmlkjihgfedcba9876543210zyxw");
    // A title of the same length but different characters, used to show that the text affects
    // nothing outside the strip.
    const QImage otherImage = MainWindowRenderer::render(r.skin, other, 1, false);

    // Offset (40 + 7) x 5 - 5 = 230: the loop text starts at x 111 - 230 = -119.
    const QImage text = r.skin.textImage(MarqueeLayout::loopText(state.marqueeText));
    // The marquee strip is x 111 to 264 and y 27 to 32. Loop text is clipped to it and offset so
    // that strip pixel x reads text column x + 119.
    const QRect strip(111, 27, 154, 6);
    expectArea(image, strip, [&](QPoint p) { return text.pixel(p.x() + 119, p.y() - 27); });
    for (int y = 0; y < 116; ++y) {
        for (int x = 0; x < 275; ++x) {
            if (!strip.contains(x, y)) {
                ASSERT_EQ(image.pixel(x, y), otherImage.pixel(x, y)) << x << "," << y;
            }
        }
    }
}

SkinFactory withRegion()
{
    SkinFactory factory = RenderedSkin::withColours();
    // A rectangular region polygon from (20, 20) to (255, 110), in window pixels.
    factory.member("region.txt", "[Normal]\r\nNumPoints=4\r\nPointList=20,20, 255,20, 255,110, 20,110\r\n");
    return factory;
}

TEST(MainWindowRenderer, ClipToRegionLeavesTheOutsideTransparent)
{
    const RenderedSkin r(withRegion());
    const MainWindowState& state = MainWindowState::webampScreenshot();
    const QImage clipped = MainWindowRenderer::render(r.skin, state, 1, true);
    const QImage full = MainWindowRenderer::render(r.skin, state, 1, false);
    // Every sampled point lies outside the polygon and must be fully transparent when clipped.
    for (const QPoint p : {QPoint(5, 5), QPoint(270, 112), QPoint(100, 10), QPoint(10, 60)})
        EXPECT_EQ(qAlpha(clipped.pixel(p)), 0) << p.x() << "," << p.y();
    // Inside: the background, a transport button and the marquee strip as drawn unclipped.
    for (const QPoint p : {QPoint(100, 60), QPoint(50, 95), QPoint(150, 29), QPoint(30, 50)}) {
        EXPECT_EQ(clipped.pixel(p), full.pixel(p)) << p.x() << "," << p.y();
        EXPECT_EQ(qAlpha(clipped.pixel(p)), 255) << p.x() << "," << p.y();
    }
    // Unclipped rendering still draws the title bar at (5, 5), so transparency there comes from
    // clipping alone.
    EXPECT_EQ(full.pixel(5, 5), r.sprite("MAIN_TITLE_BAR_SELECTED", {5, 5}));

    const QImage clippedTwo = MainWindowRenderer::render(r.skin, state, 2, true);
    // At scale 2 the region scales too: image pixel (20, 20) is window (10, 10), which is outside,
    // while (200, 120) is window (100, 60), which is inside.
    EXPECT_EQ(qAlpha(clippedTwo.pixel(20, 20)), 0);
    EXPECT_EQ(qAlpha(clippedTwo.pixel(200, 120)), 255);

    const RenderedSkin noRegion;
    // With no region.txt, clipping leaves the image unchanged.
    EXPECT_EQ(MainWindowRenderer::render(noRegion.skin, state, 1, true),
              MainWindowRenderer::render(noRegion.skin, state, 1, false));
}

TEST(MainWindowRenderer, DynamicOverBaseEqualsTheWholeRender)
{
    const RenderedSkin r;
    MainWindowState loading = stateWith(status(Transport::loading));
    loading.focused = false;
    for (const MainWindowState& state : {MainWindowState::idle(), MainWindowState::webampScreenshot(), loading}) {
        for (const int scale : {1, 2}) {
            // The base must be rendered with the state's own focus flag, since focus picks the
            // title bar sprite.
            const QImage base = MainWindowRenderer::renderBase(r.skin, state.focused, scale);
            EXPECT_EQ(MainWindowRenderer::renderDynamic(base, r.skin, state, scale),
                      MainWindowRenderer::render(r.skin, state, scale, false))
                << "scale " << scale;
        }
    }
}

TEST(MainWindowRenderer, DynamicStretchesABaseOfAnotherSizeWithoutSmoothing)
{
    const RenderedSkin r;
    const QImage base = MainWindowRenderer::renderBase(r.skin, true, 1);
    // A scale-1 base given to a scale-2 dynamic pass is stretched, and each base pixel must fill
    // its 2 by 2 block exactly.
    const QImage two = MainWindowRenderer::renderDynamic(base, r.skin, MainWindowState::idle(), 2);
    ASSERT_EQ(two.size(), QSize(550, 232));
    for (const QPoint p : {QPoint(100, 5), QPoint(150, 50), QPoint(14, 40), QPoint(129, 97)}) {
        for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
            EXPECT_EQ(two.pixel(2 * p + d), base.pixel(p)) << p.x() << "," << p.y();
    }
}

TEST(MainWindowRenderer, VisualizerArea)
{
    const RenderedSkin r;
    MainWindowState state = stateWith(status(Transport::playing));
    const QImage off = MainWindowRenderer::render(r.skin, state, 1, false);
    // With the visualizer off, its 76 by 16 area at (24, 43) keeps the background.
    expectBackground(r, off, QRect(24, 43, 76, 16));

    state.visualizer = MainWindowState::Spectrum{};
    const QImage cleared = MainWindowRenderer::render(r.skin, state, 1, false);
    // An empty spectrum clears the area to a grid: slot 1 on odd rows at even columns, slot 0
    // elsewhere.
    expectArea(cleared, QRect(24, 43, 76, 16), [](QPoint p) {
        const int x = p.x() - 24;
        const int y = p.y() - 43;
        return visColour(y % 2 == 1 && x % 2 == 0 ? 1 : 0);
    });
    // x 100 lies just past the 76-wide area, so it keeps the background.
    EXPECT_EQ(cleared.pixel(100, 43), r.background({100, 43}));

    // A single bar of height 16 fills the first column top to bottom with the colour ramp.
    state.visualizer = MainWindowState::Spectrum{{16}, {}};
    const QImage one = MainWindowRenderer::render(r.skin, state, 1, false);
    EXPECT_EQ(one.pixel(24, 43), visColour(0));  // pushDown 2 at scale 1
    EXPECT_EQ(one.pixel(24, 44), visColour(1));
    EXPECT_EQ(one.pixel(24, 58), visColour(15));
    const QImage two = MainWindowRenderer::render(r.skin, state, 2, false);
    // At scale 2, with no pushdown, image row 86 is visualizer row 0 showing slot 2, and row 117
    // shows slot 17.
    EXPECT_EQ(two.pixel(48, 86), visColour(2));  // pushDown 0 at scale 2
    EXPECT_EQ(two.pixel(49, 117), visColour(17));

    // Seventy-five zero samples draw a flat trace on visualizer row 9 in slot 18.
    state.visualizer = MainWindowState::Oscilloscope{QList<float>(75, 0.0f)};
    const QImage scope = MainWindowRenderer::render(r.skin, state, 1, false);
    EXPECT_EQ(scope.pixel(30, 43 + 9), visColour(18));
}

TEST(MainWindowRenderer, DrawIntoAPainterLeavesItsStateAsFound)
{
    const RenderedSkin r;
    const MainWindowState& state = MainWindowState::webampScreenshot();
    QImage target(320, 160, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    // A translation, a clip and a render hint that draw must leave as they were.
    painter.translate(5, 6);
    painter.setClipRect(QRect(0, 0, 300, 140));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QTransform transform = painter.transform();
    const QRegion clip = painter.clipRegion();

    MainWindowRenderer::draw(painter, QPoint(10, 20), r.skin, state, 1, false);

    EXPECT_EQ(painter.transform(), transform);
    EXPECT_EQ(painter.clipRegion(), clip);
    EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
    painter.end();

    const QImage alone = MainWindowRenderer::render(r.skin, state, 1, false);
    // Drawn at (10, 20) under the (5, 6) translation, the window lands at (15, 26) in the target
    // and must match a standalone render there.
    EXPECT_EQ(target.copy(15, 26, 275, 114), alone.copy(0, 0, 275, 114));
}

} // namespace
