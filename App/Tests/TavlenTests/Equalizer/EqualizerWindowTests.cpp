// The equalizer window's faces on the real player model: pixels against the images SkinKit draws
// for the same state, the title bar, toggles and hot spots, band and preamp drags, the graph, the
// shade strip's sliders, and drags cut off by hiding the window.
#include "Controllers/EqualizerController.h"
#include "EqualizerRig.h"

#include "Equalizer/EQBandStripView.h"
#include "Equalizer/EQBandView.h"
#include "Equalizer/EQGraphView.h"
#include "Equalizer/EQPreampView.h"
#include "Equalizer/EQTitleBarView.h"
#include "SkinWidgets/NoSkinPlaceholder.h"
#include "SkinWidgets/SkinSlider.h"
#include "SkinWidgets/SpriteButton.h"

#include "SkinKit/Layout/EQLayout.h"
#include "SkinKit/Layout/MainSliders.h"
#include "SkinKit/Rendering/EQGraph.h"
#include "SkinKit/Rendering/ImageDiff.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace EqualizerTesting;
using AudioCore::EQState;
using SkinKit::EQLayout;
using SkinKit::MainSliders;
using Focus = Tavlen::PlayerModel::SliderFocus;

namespace {

// The picture SkinKit gives for the full face of an inactive window in `eq`.
QImage eqWindowReference(const EqualizerRig& rig, const EQState& eq)
{
    // Builds the expected face layer by layer, in this order: background, title bar, on button,
    // auto button, presets button, graph, preamp cell, then the ten band cells. The painter is
    // scaled by the rig's scale, so every position is given in skin pixels. The 275 by 116 size,
    // times the scale, is the same size the first test asserts for the view. The unselected title
    // bar is used, so the reference only matches a view that has not been activated.
    const SkinKit::Skin& skin = rig.skin.skin;
    const int s = rig.scale;
    QImage image(275 * s, 116 * s, QImage::Format_ARGB32_Premultiplied);
    // Pixels that no sprite covers keep the shared backdrop colour, so both images still have a
    // defined colour there to compare.
    image.fill(MainWindowTesting::backdropColour);
    QPainter painter(&image);
    painter.scale(s, s);
    // A null sprite is skipped rather than drawn, so a skin without that image leaves the layers
    // below it showing.
    const auto put = [&painter](const QImage& sprite, QPointF at) {
        if (!sprite.isNull())
            painter.drawImage(at, sprite);
    };
    put(skin.image("EQ_WINDOW_BACKGROUND"), QPointF(0, 0));
    put(skin.image("EQ_TITLE_BAR"), QPointF(0, 0));
    // The on button's sprite is picked by the enabled flag alone. The auto and presets buttons
    // always get their plain sprite.
    put(skin.image(eq.isEnabled() ? "EQ_ON_BUTTON_SELECTED" : "EQ_ON_BUTTON"), EQLayout::onButton.topLeft());
    put(skin.image("EQ_AUTO_BUTTON"), EQLayout::autoButton.topLeft());
    put(skin.image("EQ_PRESETS_BUTTON"), EQLayout::presetsButton.topLeft());
    // Each band's gain is turned into a slider value once. The same array then feeds both the
    // graph and the band cells, so the curve and the thumbs come from identical numbers.
    std::array<double, EQState::bandCount> levels{};
    for (int i = 0; i < EQState::bandCount; ++i)
        levels[std::size_t(i)] = EQLayout::valueForGain(eq.band(i));
    // The graph also takes the preamp's value, so changing the preamp alone changes the expected
    // curve.
    put(SkinKit::EQGraph::render(skin, levels, EQLayout::valueForGain(eq.preamp())), EQLayout::graph.topLeft());
    // The cell's background frame comes from frameForValue, and the thumb is offset by thumbInsetX
    // and thumbYForValue. The band test's table gives worked numbers: gain 12 gives frame 27 with
    // thumb Y 0, gain 0 gives frame 14 with Y 25, and gain -12 gives frame 0 with Y 51.
    const auto band = [&](QPointF origin, double value) {
        put(skin.bandFrameImage("EQ_SLIDER_BACKGROUND", EQLayout::frameForValue(value)), origin);
        put(skin.image("EQ_SLIDER_THUMB"),
            origin + QPointF(EQLayout::thumbInsetX, EQLayout::thumbYForValue(value)));
    };
    // The preamp cell is drawn before the bands, with the same frame and thumb rules as a band.
    band(EQLayout::preampOrigin, EQLayout::valueForGain(eq.preamp()));
    for (int i = 0; i < EQState::bandCount; ++i)
        band(EQLayout::bandOrigin(i), levels[std::size_t(i)]);
    return image;
}

// Requires at least one compared pixel, so two empty images cannot pass, and requires no differing
// pixel.
void expectSameEQPixels(const QImage& ours, const QImage& reference)
{
    const SkinKit::ImageDiff::Result diff = SkinKit::ImageDiff::compare(ours, reference, 0, {});
    EXPECT_GT(diff.compared, 0);
    EXPECT_EQ(diff.differing, 0);
}

// Turns an origin and a size into a hit rectangle, for controls that the layout gives only as an
// origin plus a size.
QRectF eqRect(QPointF origin, QSizeF size)
{
    return QRectF(origin, size);
}

} // namespace

// Runs at scales 1 and 2 so that both the painter scaling and the view size are checked. The view
// is never activated here, which matches the inactive title bar in the reference.
TEST(EqualizerWindow, fullFaceDrawsWhatSkinKitDrawsForTheSameState)
{
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        EqualizerRig rig(scale);
        EXPECT_EQ(rig.view->size(), QSize(275 * scale, 116 * scale));
        for (int i = 0; i < EQState::bandCount; ++i)
            rig.model().equalizer().setBand(i, i * 11.0);
        rig.model().equalizer().setPreamp(80);
        // Every test here that sets levels this way calls endSliderDrag right after, so the face
        // is compared with no drag left open.
        rig.model().endSliderDrag();
        expectSameEQPixels(rig.rendered(), eqWindowReference(rig, rig.eq()));
        // Toggling the on state changes the on button's sprite, and the view must redraw to match.
        rig.model().equalizer().toggleEnabled();
        expectSameEQPixels(rig.rendered(), eqWindowReference(rig, rig.eq()));

        // A preset applied from elsewhere redraws bands and graph.
        rig.model().equalizer().applyPreset(AudioCore::EQPreset::builtIn().at(1));
        expectSameEQPixels(rig.rendered(), eqWindowReference(rig, rig.eq()));
    }
}

// At scale 2 the shade strip is 550 by 28 device pixels, both for the view and for its shade face.
// With no skin (the rig's second argument false), the rig shows a placeholder. The placeholder is
// 550 by 232, follows the shaded state down to 28 high, and has exactly one button.
TEST(EqualizerWindow, framesOfBothFacesAndThePlaceholderWithItsOneButton)
{
    EqualizerRig rig(2);
    rig.model().windowState().setShaded(WindowDocking::WindowKind::equalizer, true);
    ASSERT_NE(rig.view->shadeFace(), nullptr);
    EXPECT_EQ(rig.view->size(), QSize(550, 28));
    EXPECT_EQ(rig.view->shadeFace()->size(), QSize(550, 28));

    EqualizerRig bare(2, false);
    ASSERT_NE(bare.view->placeholder(), nullptr);
    EXPECT_EQ(bare.view->size(), QSize(550, 232));
    const QList<QPushButton*> buttons = bare.view->placeholder()->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Open Skin\u2026"));
    buttons[0]->click();
    // Clicking the button is expected to record exactly one openSkin call and nothing else.
    EXPECT_EQ(bare.calls(), QStringList{"openSkin"});
    bare.model().windowState().setShaded(WindowDocking::WindowKind::equalizer, true);
    EXPECT_EQ(bare.view->placeholder()->size(), QSize(550, 28));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/music/skin.wsz")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Marked as not accepted before it is sent, so the check afterwards sees only the view's own
    // decision.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(bare.view.get(), &enter);
    // A drag carrying a local skin file is not accepted while the placeholder is showing.
    EXPECT_FALSE(enter.isAccepted());

    // Once a skin arrives the placeholder goes away. The window is still shaded, so the shade face
    // is what appears.
    bare.model().setSkin(bare.skin.skin);
    EXPECT_EQ(bare.view->placeholder(), nullptr);
    ASSERT_NE(bare.view->shadeFace(), nullptr);
}

// Runs once for the full face and once for the shade strip, since each has its own title bar,
// background and sprites. After one press anywhere on the bar, the close button draws its own
// sprite even though it was never pressed. This shows the bar's buttons share a single flag
// through the group, and a new activation clears it.
TEST(EqualizerWindow, titleBarShowsItsButtonsOnlyWhileActiveAndSharesOnePressedOnceFlag)
{
    for (const bool shaded : {false, true}) {
        SCOPED_TRACE(shaded ? "strip" : "full");
        EqualizerRig rig(1);
        rig.model().windowState().setShaded(WindowDocking::WindowKind::equalizer, shaded);
        const QString background = shaded ? "EQ_SHADE_BACKGROUND" : "EQ_TITLE_BAR";
        const QString close = shaded ? "EQ_SHADE_CLOSE_BUTTON" : "EQ_CLOSE_BUTTON";
        const QString shadePressed = shaded ? "EQ_MINIMIZE_BUTTON_ACTIVE" : "EQ_MAXIMIZE_BUTTON_ACTIVE";
        rig.view->show();
        // Shown and then deactivated, so the inactive title bar is the starting point.
        MainWindowTesting::deactivate(*rig.view);
        Tavlen::EQTitleBarView* bar = shaded ? rig.view->shadeFace()->titleBar() : rig.view->windowFace()->titleBar();
        EXPECT_FALSE(bar->shadeButton()->isVisible());
        // With the window inactive, the close button's place shows the plain background sampled at
        // (264, 3), not a button sprite.
        EXPECT_EQ(rig.pixel(rig.rendered(), EQLayout::closeButton.topLeft()), rig.skin.sprite(background, {264, 3}));

        // Activating shows the title bar's buttons and switches to the selected background.
        MainWindowTesting::activate(*rig.view);
        ASSERT_TRUE(bar->closeButton()->isVisible());
        QImage image = rig.rendered();
        EXPECT_EQ(rig.pixel(image, QPointF(1, 1)), rig.skin.sprite(background + "_SELECTED", {1, 1}));
        EXPECT_EQ(rig.pixel(image, EQLayout::closeButton.topLeft()),
                  rig.skin.sprite(background + "_SELECTED", {264, 3}))
            << "nothing over the title before a press";

        // A press on the shade button shows its pressed sprite. The pressed sprite's name differs
        // between the two faces.
        rig.press(EQLayout::shadeButton.center());
        EXPECT_EQ(rig.pixel(rig.rendered(), EQLayout::shadeButton.topLeft()), rig.skin.sprite(shadePressed));
        // Moving off the button and releasing there cancels the click, so the shaded state must
        // stay as it was.
        rig.move(QPointF(100, 60));
        rig.release(QPointF(100, 60));
        image = rig.rendered();
        EXPECT_EQ(rig.pixel(image, EQLayout::closeButton.topLeft()), rig.skin.sprite(close));
        EXPECT_EQ(rig.pixel(image, EQLayout::shadeButton.topLeft()),
                  rig.skin.sprite(background + "_SELECTED", {254, 3}))
            << "the shade button draws only its pressed sprite";
        EXPECT_EQ(rig.model().windowState().isShaded(WindowDocking::WindowKind::equalizer), shaded) << "released outside";

        // A deactivate followed by an activate must clear the shared pressed-once flag.
        MainWindowTesting::deactivate(*rig.view);
        MainWindowTesting::activate(*rig.view);
        EXPECT_FALSE(bar->group().isClicked());

        // A full press and release inside the button flips the shaded state.
        rig.click(EQLayout::shadeButton.center());
        EXPECT_EQ(rig.model().windowState().isShaded(WindowDocking::WindowKind::equalizer), !shaded);
    }
}

// The on button reads the model's enabled flag, and a release inside it both flips the flag and
// persists it. The auto button only shows its pressed sprite and changes neither the state nor the
// stored bytes.
TEST(EqualizerWindow, onToggleFlipsAndStoresTheEqualizerAndAutoChangesNothing)
{
    EqualizerRig rig(2);
    // Starts from disabled whatever the rig loaded, so the first click is known to enable.
    if (rig.eq().isEnabled())
        rig.model().equalizer().toggleEnabled();
    MainWindowTesting::activate(*rig.view);
    const QPointF on = EQLayout::onButton.center();
    EXPECT_EQ(rig.pixel(rig.rendered(), EQLayout::onButton.topLeft()), rig.skin.sprite("EQ_ON_BUTTON"));
    rig.press(on);
    EXPECT_EQ(rig.pixel(rig.rendered(), EQLayout::onButton.topLeft()), rig.skin.sprite("EQ_ON_BUTTON_DEPRESSED"));
    rig.release(on);
    EXPECT_TRUE(rig.eq().isEnabled());
    // storedEQ reads what was written to the defaults, so this checks that the toggle was
    // persisted and not only applied.
    EXPECT_TRUE(rig.storedEQ().isEnabled());
    EXPECT_EQ(rig.pixel(rig.rendered(), EQLayout::onButton.topLeft()), rig.skin.sprite("EQ_ON_BUTTON_SELECTED"));
    rig.press(on);
    // When the equalizer is enabled, a press shows the selected pressed sprite.
    EXPECT_EQ(rig.pixel(rig.rendered(), EQLayout::onButton.topLeft()),
              rig.skin.sprite("EQ_ON_BUTTON_SELECTED_DEPRESSED"));
    rig.move(QPointF(150, 10));
    rig.release(QPointF(150, 10));
    EXPECT_TRUE(rig.eq().isEnabled()) << "a release outside changes nothing";

    const EQState before = rig.eq();
    // Reads the raw stored bytes, empty if the key is absent, so the auto click can be checked
    // against persistence as well as the live state.
    const QByteArray stored = rig.fixture.defaults.dataValue("equalizer").valueOr(QByteArray());
    rig.press(EQLayout::autoButton.center());
    EXPECT_EQ(rig.pixel(rig.rendered(), EQLayout::autoButton.topLeft()), rig.skin.sprite("EQ_AUTO_BUTTON_DEPRESSED"));
    rig.release(EQLayout::autoButton.center());
    EXPECT_EQ(rig.eq(), before);
    EXPECT_EQ(rig.fixture.defaults.dataValue("equalizer").valueOr(QByteArray()), stored);
}

// Each hot spot sets all ten bands to its gain (12, 0 or -12). The preamp is first moved to a
// known level, so a hot spot that also touched the preamp or the on flag would fail the checks
// that follow.
TEST(EqualizerWindow, hotSpotsSetAllBandsAndLeaveThePreampAndOnAlone)
{
    struct EQHotSpotCase {
        QRectF rect;
        float gain;
    };
    EqualizerRig rig(1);
    MainWindowTesting::activate(*rig.view);
    rig.model().equalizer().setPreamp(75);
    rig.model().endSliderDrag();
    const float preamp = rig.eq().preamp();
    const bool enabled = rig.eq().isEnabled();
    for (const EQHotSpotCase& row : {EQHotSpotCase{EQLayout::plus12, 12}, EQHotSpotCase{EQLayout::zero, 0},
                                     EQHotSpotCase{EQLayout::minus12, -12}}) {
        rig.click(row.rect.center());
        // Every band, not only one, must equal the row's gain.
        EXPECT_EQ(rig.eq().gains(), QList<float>(EQState::bandCount, row.gain));
        EXPECT_EQ(rig.eq().preamp(), preamp);
        EXPECT_EQ(rig.eq().isEnabled(), enabled);
    }
}

// For each gain in the table, samples three bands (0, 5 and 9, spaced 18 pixels apart from x 78).
// Each sample checks one cell-background pixel clear of the thumb and one thumb pixel at x + 1 and
// the expected thumb Y.
TEST(EqualizerWindow, bandCellsAndThumbsLandAtTheirPlacesForEachGain)
{
    struct EQBandFaceCase {
        float gain;
        int frame;
        int thumbY;
    };
    const QList<EQBandFaceCase> rows{{12, 27, 0}, {0, 14, 25}, {-12, 0, 51}, {6, 20, 12}};
    for (const int scale : {1, 2}) {
        EqualizerRig rig(scale);
        for (const EQBandFaceCase& row : rows) {
            SCOPED_TRACE(testing::Message() << "gain " << row.gain << " at scale " << scale);
            rig.model().equalizer().setAllBands(EQLayout::valueForGain(row.gain));
            const QImage image = rig.rendered();
            const QImage cell = rig.skin.skin.bandFrameImage("EQ_SLIDER_BACKGROUND", row.frame);
            ASSERT_FALSE(cell.isNull());
            for (const int i : {0, 5, 9}) {
                const QPointF origin(78 + 18 * i, 38);
                // When the thumb sits low (Y above 20), the sample is taken near the top of the
                // cell; otherwise it is taken near the bottom at y 60, so the thumb never covers
                // the sampled pixel.
                const QPointF outsideThumb = row.thumbY > 20 ? QPointF(0, 2) : QPointF(0, 60);
                EXPECT_EQ(rig.pixel(image, origin + outsideThumb), cell.pixel(outsideThumb.toPoint()));
                EXPECT_EQ(rig.pixel(image, QPointF(79 + 18 * i, 38 + row.thumbY)), rig.skin.sprite("EQ_SLIDER_THUMB"));
            }
        }
    }

    // A sheet too narrow for frame 27: no background at +12 dB, but the thumb.
    SkinFactory narrow;
    // With an EQMAIN sheet only 215 wide, frame 27 cannot be cut from it.
    narrow.sheetSize("EQMAIN", {215, 315});
    EqualizerRig rig(1, true, narrow);
    rig.model().equalizer().setAllBands(100);
    const QImage image = rig.rendered();
    // With no cell frame to draw, the window background shows at that spot, while the thumb is
    // still drawn above it.
    EXPECT_EQ(rig.pixel(image, QPointF(78, 60)), rig.skin.sprite("EQ_WINDOW_BACKGROUND", {78, 60}));
    EXPECT_EQ(rig.pixel(image, QPointF(79, 38)), rig.skin.sprite("EQ_SLIDER_THUMB"));
}

// Each row resets all bands to 50, presses in the row's band column, then moves to the row's
// point. The point is in strip coordinates. The rows show clamping: y 2 and 5 give +12, y 57 and
// 62 give -12, and y 29 and 31 both give 0. Going past the left or right edge (x -20 or 400) keeps
// band 0 or band 9 and clamps the level.
TEST(EqualizerWindow, pointerOnTheStripPicksBandAndLevelAndASweepSetsEveryBandPassed)
{
    struct EQPointerCase {
        QPointF at;  // strip skin pixels
        int band;
        float gain;
    };
    // Half pixels only at scale 2, where the pointer can stand on them.
    const QList<EQPointerCase> rows{
        {{15, 5}, 0, 12},    {{15, 2}, 0, 12},  {{15, 57}, 0, -12}, {{15, 62}, 0, -12},
        {{15, 31}, 0, 0},    {{15, 29}, 0, 0},  {{175, 31}, 9, 0},  {{-20, 5}, 0, 12},
        {{400, 60}, 9, -12}, {{15, 5.5}, 0, 12}, {{15, 56.5}, 0, -12},
    };
    for (const int scale : {1, 2}) {
        EqualizerRig rig(scale);
        MainWindowTesting::activate(*rig.view);
        for (const EQPointerCase& row : rows) {
            // At scale 1 a skin pixel is one device pixel, so a half-pixel y cannot be reached and
            // the row is skipped.
            if (scale == 1 && row.at.y() != std::floor(row.at.y()))
                continue;
            SCOPED_TRACE(testing::Message() << row.at.x() << ", " << row.at.y() << " at scale " << scale);
            rig.model().equalizer().setAllBands(50);
            const QPointF window = row.at + EQLayout::bandStrip.topLeft();
            // The press lands at y 30 in the row's band column, so the band being checked is the
            // one the press picked.
            rig.press(EQLayout::bandStrip.topLeft() + QPointF(row.band * 18 + 5, 30));
            rig.move(window);
            EXPECT_EQ(rig.eq().band(row.band), row.gain);
            rig.release(window);
        }
    }

    // A sweep: one press, then six moves 18 pixels apart. Each move must hold only the band under
    // the pointer. Afterwards bands 0 to 5 share one positive gain, and band 6, never reached,
    // stays at 0.
    EqualizerRig rig(2);
    MainWindowTesting::activate(*rig.view);
    QStringList order;
    // Records the order of slider-focus and marquee-override changes, so the end of the drag can
    // be checked.
    QObject::connect(&rig.model(), &Tavlen::PlayerModel::sliderFocusChanged, [&] {
        order << (rig.model().sliderFocus() ? "focus" : "focus none");
    });
    QObject::connect(&rig.model(), &Tavlen::PlayerModel::marqueeOverrideChanged, [&] {
        order << (rig.model().marqueeOverride() ? "override" : "override none");
    });
    Tavlen::EQBandStripView* strip = rig.view->windowFace()->bands();
    rig.press(QPointF(80, 45));
    for (int i = 0; i < 6; ++i) {
        rig.move(QPointF(80 + 18 * i, 45));
        for (int j = 0; j < EQState::bandCount; ++j)
            EXPECT_EQ(strip->band(j)->isHeld(), j == i) << "held thumb at band " << j << " during " << i;
    }
    const QList<float> swept = rig.eq().gains();
    // The release comes at the last move's point, and must not set a gain of its own.
    rig.release(QPointF(80 + 18 * 5, 45));
    EXPECT_EQ(rig.eq().gains(), swept) << "the release sets no gain";
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rig.eq().band(i), rig.eq().band(0));
    EXPECT_GT(rig.eq().band(0), 0);
    EXPECT_EQ(rig.eq().band(6), 0);
    ASSERT_GE(order.size(), 2);
    // The drag must end by clearing focus first and the marquee override after it.
    EXPECT_EQ(order.mid(order.size() - 2), (QStringList{"focus none", "override none"}));
    for (int j = 0; j < EQState::bandCount; ++j)
        EXPECT_FALSE(strip->band(j)->isHeld());
}

// A preamp drag that wanders 200 pixels sideways still sets the preamp from y alone. y 5 gives
// +12, as in the strip rows. While the preamp drag is on, no band thumb is held. A later press on
// the strip holds band 0 and not the preamp.
TEST(EqualizerWindow, preampDragFollowsYAloneAndHoldsOnlyItsOwnThumb)
{
    EqualizerRig rig(1);
    MainWindowTesting::activate(*rig.view);
    Tavlen::EqualizerWindowView* face = rig.view->windowFace();
    const QPointF preamp = EQLayout::preampOrigin;
    rig.press(preamp + QPointF(7, 30));
    rig.move(preamp + QPointF(200, 5));
    EXPECT_EQ(rig.eq().preamp(), 12.0f);
    // The bands stay at the fresh rig's 0 gain, so the preamp drag must not have leaked into them.
    EXPECT_EQ(rig.eq().gains(), QList<float>(EQState::bandCount, 0.0f));
    EXPECT_TRUE(face->preamp()->face()->isHeld());
    for (int j = 0; j < EQState::bandCount; ++j)
        EXPECT_FALSE(face->bands()->band(j)->isHeld());
    rig.release(preamp + QPointF(200, 5));
    EXPECT_FALSE(face->preamp()->face()->isHeld());

    rig.press(EQLayout::bandStrip.topLeft() + QPointF(5, 10));
    EXPECT_TRUE(face->bands()->band(0)->isHeld());
    EXPECT_FALSE(face->preamp()->face()->isHeld());
    rig.release(EQLayout::bandStrip.topLeft() + QPointF(5, 10));
}

// The graph view's image must equal exactly what EQGraph::render gives for the same levels and
// preamp. It must stay equal after the on state is toggled, so enabling or disabling does not
// change the curve.
TEST(EqualizerWindow, graphHoldsExactlyTheRenderedCurveWhateverTheOnStateAndNothingWithoutLineColours)
{
    EqualizerRig rig(2);
    rig.model().equalizer().applyPreset(AudioCore::EQPreset::builtIn().at(3));
    Tavlen::EQGraphView* graph = rig.view->windowFace()->graph();
    std::array<double, EQState::bandCount> levels{};
    for (int i = 0; i < EQState::bandCount; ++i)
        levels[std::size_t(i)] = EQLayout::valueForGain(rig.eq().band(i));
    const QImage expected = SkinKit::EQGraph::render(rig.skin.skin, levels, EQLayout::valueForGain(rig.eq().preamp()));
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(graph->image(), expected);
    rig.model().equalizer().toggleEnabled();
    EXPECT_EQ(graph->image(), expected);

    SkinFactory noColours;
    // An EQMAIN sheet cut to 275 by 294. The test name says this sheet has no line colours, so it
    // checks that the graph image is null and the window background shows where the curve would
    // be.
    noColours.sheetSize("EQMAIN", {275, 294});
    EqualizerRig bare(1, true, noColours);
    const QImage image = bare.rendered();
    EXPECT_TRUE(bare.view->windowFace()->graph()->image().isNull());
    EXPECT_EQ(bare.pixel(image, EQLayout::graph.center()),
              bare.skin.sprite("EQ_WINDOW_BACKGROUND", EQLayout::graph.center().toPoint()));
}

// The thumb sprite for volume and balance is picked by segment. Volume 0.2499 still gives the left
// sprite while 0.25 gives the centre one. Balance -1, 0 and 1 give left, centre and right. Thumb
// positions come from thumbX, and balance is first turned into a fraction by fractionForBalance.
TEST(EqualizerWindow, shadeSlidersPickTheirThumbBySegmentAndDragThroughTheModel)
{
    struct EQShadeThumbCase {
        float volume;
        float balance;
        const char* volumeThumb;
        const char* balanceThumb;
    };
    EqualizerRig rig(2);
    rig.model().windowState().setShaded(WindowDocking::WindowKind::equalizer, true);
    MainWindowTesting::activate(*rig.view);
    Tavlen::EQShadeView* shade = rig.view->shadeFace();
    for (const EQShadeThumbCase& row :
         {EQShadeThumbCase{0.25f, -1, "EQ_SHADE_VOLUME_SLIDER_CENTER", "EQ_SHADE_BALANCE_SLIDER_LEFT"},
          EQShadeThumbCase{0.2499f, 0, "EQ_SHADE_VOLUME_SLIDER_LEFT", "EQ_SHADE_BALANCE_SLIDER_CENTER"},
          EQShadeThumbCase{0.75f, 1, "EQ_SHADE_VOLUME_SLIDER_RIGHT", "EQ_SHADE_BALANCE_SLIDER_RIGHT"}}) {
        SCOPED_TRACE(row.volumeThumb);
        rig.model().assignVolume(row.volume);
        rig.model().assignBalance(row.balance);
        const QImage image = rig.rendered();
        const QPointF volumeThumb(MainSliders::eqShadeVolume.thumbX(double(row.volume)), 4);
        const QPointF balanceThumb(
            MainSliders::eqShadeBalance.thumbX(MainSliders::fractionForBalance(row.balance)), 4);
        EXPECT_EQ(rig.pixel(image, volumeThumb), rig.skin.sprite(row.volumeThumb));
        EXPECT_EQ(rig.pixel(image, balanceThumb), rig.skin.sprite(row.balanceThumb));
    }

    // Balance by pointer fraction: 0, 0.5, 1 and 0.6 (snapped to the centre).
    const MainSliders::Slider& b = MainSliders::eqShadeBalance;
    for (const auto& [fraction, balance] : {std::pair{0.0, -1.0f}, {0.5, 0.0f}, {1.0, 1.0f}, {0.6, 0.0f}}) {
        // Places the pointer where the thumb's centre would be at that fraction: the origin, plus
        // half the thumb's width, plus the fraction of the travel.
        const QPointF at(b.origin.x() + b.thumbSize.width() / 2 + fraction * b.travel, 6);
        rig.click(at);
        // The 0.6 fraction must give balance 0, so a range around the centre snaps to it.
        EXPECT_FLOAT_EQ(rig.model().balance(), balance) << fraction;
    }

    QStringList order;
    QObject::connect(&rig.model(), &Tavlen::PlayerModel::volumeChanged, [&] { order << "volume"; });
    QObject::connect(&rig.model(), &Tavlen::PlayerModel::sliderFocusChanged, [&] {
        order << (rig.model().sliderFocus() ? "focus" : "focus none");
    });
    QObject::connect(&rig.model(), &Tavlen::PlayerModel::marqueeOverrideChanged, [&] {
        order << (rig.model().marqueeOverride() ? "override" : "override none");
    });
    const MainSliders::Slider& v = MainSliders::eqShadeVolume;
    // One press and two moves on the shade volume slider. Each of the three must emit
    // volumeChanged, so the press alone already sets a volume.
    rig.press(v.origin + QPointF(10, 3));
    rig.move(v.origin + QPointF(40, 3));
    rig.move(v.origin + QPointF(70, 3));
    rig.release(v.origin + QPointF(70, 3));
    EXPECT_EQ(order.count("volume"), 3);
    // As with the bands, the release clears focus first and then the marquee override.
    EXPECT_EQ(order.mid(order.size() - 2), (QStringList{"focus none", "override none"}));
    Q_UNUSED(shade);
}

// Clicks each control at its centre, on both faces and at both scales, using a new rig for every
// row so no effect carries over. Only the row's named effect may change. The last row of the full
// list is a point on the band area outside the strip, which must change nothing.
TEST(EqualizerWindow, everyControlOfBothFacesActsAloneAtItsCentre)
{
    struct EQHitCase {
        const char* id;
        QRectF rect;
        const char* effect;  // what changed; empty: nothing
    };
    const QList<EQHitCase> full{
        {"on", EQLayout::onButton, "enabled"},
        {"auto", EQLayout::autoButton, ""},
        {"+12", EQLayout::plus12, "gains"},
        {"0", EQLayout::zero, "gains"},
        {"-12", EQLayout::minus12, "gains"},
        {"preamp", eqRect(EQLayout::preampOrigin, EQLayout::bandSize), "preamp"},
        {"bands", EQLayout::bandStrip, "gains"},
        {"shade", EQLayout::shadeButton, "shaded"},
        {"close", EQLayout::closeButton, ""},
        {"graph", EQLayout::graph, ""},
        {"band face outside the strip", QRectF(70, 60, 2, 2), ""},
    };
    const QList<EQHitCase> strip{
        {"shade", EQLayout::shadeButton, "shaded"},
        {"close", EQLayout::closeButton, ""},
        {"volume", eqRect(MainSliders::eqShadeVolume.origin, MainSliders::eqShadeVolume.size), "volume"},
        {"balance", QRectF(MainSliders::eqShadeBalance.origin + QPointF(2, 0), QSizeF(4, 6)), "balance"},
    };
    for (const int scale : {1, 2}) {
        for (const bool shaded : {false, true}) {
            for (const EQHitCase& row : shaded ? strip : full) {
                SCOPED_TRACE(testing::Message() << row.id << " at scale " << scale);
                EqualizerRig rig(scale);
                rig.model().windowState().setShaded(WindowDocking::WindowKind::equalizer, shaded);
                // Off every level a control sets, so that each action shows.
                rig.model().equalizer().setAllBands(60);
                rig.model().equalizer().setPreamp(80);
                rig.model().endSliderDrag();
                MainWindowTesting::activate(*rig.view);
                const EQState before = rig.eq();
                const float volume = rig.model().volume();
                rig.click(row.rect.center());
                QStringList effects;
                if (rig.eq().isEnabled() != before.isEnabled())
                    effects << "enabled";
                if (rig.eq().gains() != before.gains())
                    effects << "gains";
                if (rig.eq().preamp() != before.preamp())
                    effects << "preamp";
                if (rig.model().windowState().isShaded(WindowDocking::WindowKind::equalizer) != shaded)
                    effects << "shaded";
                if (rig.model().volume() != volume)
                    effects << "volume";
                // Balance is compared with 0, the value a new rig starts at, since no balance is
                // captured before the click.
                if (rig.model().balance() != 0.0f)
                    effects << "balance";
                // Effects are joined in a fixed order, so a click with two effects fails even if
                // one of them is the expected one.
                EXPECT_EQ(effects.join(","), QString(row.effect));
            }
        }
    }
}

// A press and one move start each of the four drags: band, preamp, shade volume and shade balance.
// Slider focus and the marquee override must then be set. Hiding the view must clear both, and
// must keep the gains, the preamp and the volume the move set rather than roll them back.
TEST(EqualizerWindow, aDragCutOffByHidingTheWindowLeavesNoFocusAndKeepsTheLastGain)
{
    struct EQCancelCase {
        const char* id;
        bool shaded;
        QPointF from;
        QPointF to;
    };
    const QList<EQCancelCase> rows{
        {"band", false, EQLayout::bandStrip.topLeft() + QPointF(5, 30), EQLayout::bandStrip.topLeft() + QPointF(5, 10)},
        {"preamp", false, EQLayout::preampOrigin + QPointF(5, 30), EQLayout::preampOrigin + QPointF(5, 10)},
        {"shade volume", true, MainSliders::eqShadeVolume.origin + QPointF(10, 3),
         MainSliders::eqShadeVolume.origin + QPointF(50, 3)},
        {"shade balance", true, MainSliders::eqShadeBalance.origin + QPointF(3, 3),
         MainSliders::eqShadeBalance.origin + QPointF(38, 3)},
    };
    for (const EQCancelCase& row : rows) {
        SCOPED_TRACE(row.id);
        EqualizerRig rig(2);
        // The two shade rows need the strip face, because their sliders exist only there.
        rig.model().windowState().setShaded(WindowDocking::WindowKind::equalizer, row.shaded);
        MainWindowTesting::activate(*rig.view);
        rig.press(row.from);
        rig.move(row.to);
        ASSERT_TRUE(rig.model().sliderFocus());
        ASSERT_TRUE(rig.model().marqueeOverride());
        const EQState moved = rig.eq();
        const float volume = rig.model().volume();
        rig.view->hide();
        EXPECT_FALSE(rig.model().sliderFocus());
        EXPECT_FALSE(rig.model().marqueeOverride());
        EXPECT_EQ(rig.eq(), moved);
        EXPECT_EQ(rig.model().volume(), volume);
    }
}
