// The drawing blocks of the skin-drawn windows (sprite image, slider), the title and clutter
// bars, the shade strip and the no-skin placeholder.
#include "MainWindowRig.h"

#include "MainWindow/ClutterBarView.h"
#include "MainWindow/MainShadeView.h"
#include "MainWindow/MiniTimeView.h"
#include "SkinWidgets/NoSkinPlaceholder.h"
#include "SkinWidgets/SkinSlider.h"
#include "SkinWidgets/SpriteButton.h"
#include "SkinWidgets/SpriteImage.h"
#include "MainWindow/TitleBarView.h"

#include "SkinKit/Layout/MainShadeLayout.h"
#include "SkinKit/Layout/MainSliders.h"
#include "SkinKit/Display/MiniTime.h"
#include "SkinKit/Layout/MainWindowLayout.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using namespace MainWindowTesting;
using SkinKit::MainSliders;
using Layout = SkinKit::MainWindowLayout;

namespace {

// A top-level window of the main window's size that can refuse to close.
class ToolkitHostWindow : public QWidget {
public:
    // Sized like the main window at the given scale, or like the shade strip when height is 14.
    explicit ToolkitHostWindow(int scale, int height = 116) { resize(275 * scale, height * scale); }
    bool refuseClose = false;

protected:
    // Ignoring the close event keeps the window shown, which lets a test check that a refused
    // close leaves it visible.
    void closeEvent(QCloseEvent* event) override
    {
        if (refuseClose)
            event->ignore();
        else
            event->accept();
    }
};

// Records every changed, committed and cancelled signal from one slider, so tests can check both
// the order and the count.
struct SliderProbe {
    QList<double> changes;
    QList<double> commits;
    int cancels = 0;

    // Every slider built here uses the volume sprites, whatever its geometry. The frame picks the
    // background frame and the fraction places the thumb, and either may be absent.
    Tavlen::SkinSlider::Fields fields(const MainSliders::Slider& slider, std::optional<double> fraction,
                                      std::optional<qint64> frame = std::nullopt)
    {
        return {slider, QStringLiteral("MAIN_VOLUME_BACKGROUND"), QStringLiteral("MAIN_VOLUME_THUMB"),
                QStringLiteral("MAIN_VOLUME_THUMB_SELECTED"), frame, fraction};
    }

    // Records what the slider reports.
    Tavlen::SkinSlider* watch(Tavlen::SkinSlider* slider)
    {
        QObject::connect(slider, &Tavlen::SkinSlider::changed, [this](double f) { changes.append(f); });
        QObject::connect(slider, &Tavlen::SkinSlider::committed, [this](double f) { commits.append(f); });
        QObject::connect(slider, &Tavlen::SkinSlider::cancelled, [this] { ++cancels; });
        return slider;
    }
};

} // namespace

TEST(SpriteImage, landsTheSheetPixelsAtItsPlaceInExactBlocksAndKeepsItsFrameWithoutASheet)
{
    for (const int scale : {1, 2}) {
        FactorySkin skin;
        ToolkitHostWindow host(scale);
        auto* image = new Tavlen::SpriteImage(skin.skin, "MAIN_STEREO_SELECTED", Layout::stereo, scale, &host);
        // The geometry is the stereo point (239, 41) and the 29 by 12 sprite size, both multiplied
        // by the scale.
        EXPECT_EQ(image->geometry(), QRect(239 * scale, 41 * scale, 29 * scale, 12 * scale));
        const QImage picture = renderedWidget(host);
        // Window pixel (x, y) must equal sheet pixel (x / scale, y / scale). At scale 2, every
        // sheet pixel fills a 2 by 2 block.
        for (int y = 0; y < 12 * scale; ++y) {
            for (int x = 0; x < 29 * scale; ++x)
                ASSERT_EQ(picture.pixel(239 * scale + x, 41 * scale + y),
                          skin.sprite("MAIN_STEREO_SELECTED", QPoint(x / scale, y / scale)))
                    << x << "," << y << " at scale " << scale;
        }
    }

    FactorySkin factorySkin;
    const SkinKit::Skin skin = withoutSheet(factorySkin.skin, "MONOSTER");
    ToolkitHostWindow host(1);
    auto* missing = new Tavlen::SpriteImage(skin, "MAIN_STEREO_SELECTED", Layout::stereo, 1, &host);
    // With its sheet missing, the image keeps the sprite's 29 by 12 frame.
    EXPECT_EQ(missing->size(), QSize(29, 12));
    const QImage picture = renderedWidget(host);
    // A point inside that frame still shows the backdrop, because nothing is drawn there.
    EXPECT_EQ(picture.pixel(240, 42), backdropColour);
    auto* unknown = new Tavlen::SpriteImage(skin, "NO_SUCH_SPRITE", QPointF(5, 5), 1, &host);
    // A name that doesn't resolve gives an empty widget.
    EXPECT_EQ(unknown->size(), QSize(0, 0));
}

TEST(SkinSlider, placesTheThumbByTheClampedFraction)
{
    const struct {
        double fraction;
        MainSliders::Slider slider;
        int thumbOffset;
    } rows[] = {{1.0, MainSliders::volume, 51}, {0.5, MainSliders::position, 110},
                {-0.3, MainSliders::volume, 0}, {1.7, MainSliders::volume, 51}};
    FactorySkin skin;
    const QRgb thumb = skin.sprite("MAIN_VOLUME_THUMB");
    for (const auto& row : rows) {
        ToolkitHostWindow host(1);
        SliderProbe probe;
        probe.watch(new Tavlen::SkinSlider(skin.skin, probe.fields(row.slider, row.fraction), 1, &host));
        const QImage picture = renderedWidget(host);
        // The thumb's expected top-left is the slider origin plus the offset across and the
        // slider's thumb inset down.
        const QPoint at = row.slider.origin.toPoint() + QPoint(row.thumbOffset, int(row.slider.thumbInsetY));
        EXPECT_EQ(picture.pixel(at), thumb) << row.fraction;
        // The pixel one step to the left must not be the thumb, which pins the thumb's left edge
        // to exactly the offset.
        EXPECT_NE(picture.pixel(at - QPoint(1, 0)), thumb) << row.fraction;
    }
}

TEST(SkinSlider, reportsThePointerFractionOnPressMoveAndRelease)
{
    FactorySkin skin;
    const struct {
        int scale;
        int windowX; // relative to the slider's left edge, window pixels
        double fraction;
    } rows[] = {{1, 7, 0}, {1, 58, 1}, {2, 14, 0}, {2, 116, 1}, {2, 65, 0.5}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.windowX << " at scale " << row.scale);
        ToolkitHostWindow host(row.scale);
        SliderProbe probe;
        probe.watch(new Tavlen::SkinSlider(skin.skin, probe.fields(MainSliders::volume, 0.2), row.scale, &host));
        host.show();
        // 107 * scale is the volume slider's left edge in window pixels.
        const QPoint at(107 * row.scale + row.windowX, 60 * row.scale);
        // A click without a move gives exactly one change and one commit, both with the same
        // fraction.
        QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_EQ(probe.changes, QList<double>{row.fraction});
        EXPECT_EQ(probe.commits, QList<double>{row.fraction});
    }

    // Travel 0 reports 0 anywhere.
    ToolkitHostWindow host(1);
    SliderProbe probe;
    // A slider whose travel is 0. Clicking anywhere on it must commit 0.
    const MainSliders::Slider still{{10, 10}, {20, 10}, {4, 10}, 0, 0};
    probe.watch(new Tavlen::SkinSlider(skin.skin, probe.fields(still, 0.5), 1, &host));
    host.show();
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(28, 12));
    EXPECT_EQ(probe.commits, QList<double>{0});
}

TEST(SkinSlider, withoutAFractionShowsNoThumbAndCallsNothing)
{
    FactorySkin skin;
    // An empty fraction and a NaN fraction must both behave as having no fraction.
    for (const std::optional<double> fraction : {std::optional<double>(), std::optional<double>(qQNaN())}) {
        ToolkitHostWindow host(1);
        SliderProbe probe;
        auto* slider =
            probe.watch(new Tavlen::SkinSlider(skin.skin, probe.fields(MainSliders::volume, fraction, 3), 1, &host));
        host.show();
        // There is no thumb at the spot where fraction 0 would put one.
        EXPECT_NE(renderedWidget(host).pixel(107, 58), skin.sprite("MAIN_VOLUME_THUMB"));
        QTest::mousePress(host.windowHandle(), Qt::LeftButton, {}, QPoint(130, 60));
        EXPECT_TRUE(slider->isPressed()) << "the rectangle still takes the drag";
        QTest::mouseRelease(host.windowHandle(), Qt::LeftButton, {}, QPoint(130, 60));
        // The slider took the press and release but reported no value.
        EXPECT_TRUE(probe.changes.isEmpty());
        EXPECT_TRUE(probe.commits.isEmpty());
    }
}

TEST(SkinSlider, aFrameOutsideTheSpriteDrawsNoBackgroundButTheThumb)
{
    FactorySkin skin;
    ToolkitHostWindow host(1);
    SliderProbe probe;
    // Background frame 1000 is past the sprite's frames.
    probe.watch(new Tavlen::SkinSlider(skin.skin, probe.fields(MainSliders::volume, 0.0, 1000), 1, &host));
    const QImage picture = renderedWidget(host);
    // No background is drawn, so the backdrop shows through, while the thumb is still drawn at
    // fraction 0.
    EXPECT_EQ(picture.pixel(170, 60), backdropColour);
    EXPECT_EQ(picture.pixel(107, 58), skin.sprite("MAIN_VOLUME_THUMB"));
}

TEST(SkinSlider, heldThumbShowsFromPressToReleaseAndOnlyTheLeftButtonDrags)
{
    FactorySkin skin;
    ToolkitHostWindow host(1);
    SliderProbe probe;
    auto* slider = probe.watch(new Tavlen::SkinSlider(skin.skin, probe.fields(MainSliders::volume, 0.0), 1, &host));
    host.show();
    // A right click neither presses the slider nor reports anything.
    QTest::mouseClick(host.windowHandle(), Qt::RightButton, {}, QPoint(130, 60));
    EXPECT_FALSE(slider->isPressed());
    EXPECT_TRUE(probe.changes.isEmpty());

    // 114 is 107 + 7, so the left press reports fraction 0. Feeding that fraction back keeps the
    // thumb where it was.
    QTest::mousePress(host.windowHandle(), Qt::LeftButton, {}, QPoint(114, 60));
    slider->setFraction(probe.changes.last());
    EXPECT_EQ(renderedWidget(host).pixel(107, 58), skin.sprite("MAIN_VOLUME_THUMB_SELECTED"));
    // Moving far below the slider keeps the held thumb, so leaving the rectangle does not end the
    // drag.
    QTest::mouseMove(host.windowHandle(), QPoint(114, 110)); // far outside, below
    EXPECT_EQ(renderedWidget(host).pixel(107, 58), skin.sprite("MAIN_VOLUME_THUMB_SELECTED"));
    QTest::mouseRelease(host.windowHandle(), Qt::LeftButton, {}, QPoint(114, 110));
    EXPECT_EQ(renderedWidget(host).pixel(107, 58), skin.sprite("MAIN_VOLUME_THUMB"));
    // Only the release commits, and dragging outside cancels nothing.
    EXPECT_EQ(probe.commits.size(), 1);
    EXPECT_EQ(probe.cancels, 0);
}

TEST(TitleBarView, buttonsAppearWithTheFocusAndActThroughTheWindow)
{
    FactorySkin skin;
    ToolkitHostWindow host(1);
    QList<QPointF> menus;
    int shades = 0;
    // The options menu callback, the window the buttons act on, and the shade callback.
    Tavlen::TitleBarView::Actions actions{[&](QPointF at) { menus.append(at); }, &host,
                                          [&] { ++shades; }};
    auto* bar = new Tavlen::TitleBarView(skin.skin, false, actions, 1, &host);
    host.show();
    deactivate(host);
    // While inactive, none of the title buttons shows, and a click where shade sits does nothing.
    for (const Layout::TitleButton which : Support::allCases<Layout::TitleButton>)
        EXPECT_FALSE(bar->button(which)->isVisible());
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(258, 7));
    EXPECT_EQ(shades, 0);

    activate(host);
    for (const Layout::TitleButton which : Support::allCases<Layout::TitleButton>)
        EXPECT_TRUE(bar->button(which)->isVisible());
    EXPECT_EQ(renderedWidget(host).pixel(6, 3), backdropColour) << "nothing until pressed";
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(10, 7));
    // A click on options asks for the menu at skin point (6, 12), and afterwards the options
    // sprite stays drawn.
    EXPECT_EQ(menus, QList<QPointF>{QPointF(6, 12)});
    EXPECT_EQ(renderedWidget(host).pixel(6, 3), skin.sprite("MAIN_OPTIONS_BUTTON"));
    // Losing focus and then regaining it clears the options sprite back to the backdrop.
    deactivate(host);
    activate(host);
    EXPECT_EQ(renderedWidget(host).pixel(6, 3), backdropColour) << "focus regained starts afresh";

    QTest::mousePress(host.windowHandle(), Qt::LeftButton, {}, QPoint(268, 7));
    // Holding close shows its pressed sprite. The release asks the host window to close.
    EXPECT_EQ(renderedWidget(host).pixel(264, 3), skin.sprite("MAIN_CLOSE_BUTTON_DEPRESSED"));
    host.refuseClose = true;
    QTest::mouseRelease(host.windowHandle(), Qt::LeftButton, {}, QPoint(268, 7));
    // When the host ignores the close event, the window stays shown.
    EXPECT_TRUE(host.isVisible()) << "a refused close keeps the window";
    host.refuseClose = false;
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(268, 7));
    EXPECT_FALSE(host.isVisible());
}

TEST(TitleBarView, theShadeStripsShadeButtonWorksAlsoWhileInactive)
{
    FactorySkin skin;
    ToolkitHostWindow host(1, 14);
    int shades = 0;
    // No menu callback and no window host: only shade is wired.
    Tavlen::TitleBarView::Actions actions{{}, nullptr, [&] { ++shades; }};
    new Tavlen::TitleBarView(skin.skin, true, actions, 1, &host);
    activate(host);
    // Active, the shade strip shows the selected shade button while leaving the options area
    // empty.
    EXPECT_EQ(renderedWidget(host).pixel(254, 3), skin.sprite("MAIN_SHADE_BUTTON_SELECTED"));
    EXPECT_EQ(renderedWidget(host).pixel(6, 3), backdropColour);

    deactivate(host);
    // Inactive, the shade button area is empty, yet a press still draws its pressed sprite and the
    // release still shades.
    EXPECT_EQ(renderedWidget(host).pixel(254, 3), backdropColour);
    QTest::mousePress(host.windowHandle(), Qt::LeftButton, {}, QPoint(258, 7));
    EXPECT_EQ(renderedWidget(host).pixel(254, 3), skin.sprite("MAIN_SHADE_BUTTON_SELECTED_DEPRESSED"));
    QTest::mouseRelease(host.windowHandle(), Qt::LeftButton, {}, QPoint(258, 7));
    EXPECT_EQ(shades, 1);
    // Without a controller options does nothing (and nothing breaks).
    activate(host);
    // This click has no expectation, so it only has to run without a menu callback.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(10, 7));
}

TEST(ClutterBarView, lettersLightWhileHeldOrOnAndActOnTheirTransparentAreas)
{
    FactorySkin skin;
    Support::InMemoryDefaults defaults;
    TavlenTestSupport::ScriptedVisualizerSource source;
    Tavlen::VisualizerModel visualizer(source, skin.skin.visColors(), defaults,
                                       std::make_unique<TavlenTestSupport::ManualFrameTicker>());
    // Starts in oscilloscope so that the menu's checked item can be tested.
    visualizer.setMode(Tavlen::VisualizerModel::Mode::oscilloscope);
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        ToolkitHostWindow host(scale);
        QStringList calls;
        std::optional<AudioCore::TrackInfo> current;
        Tavlen::ClutterBarView::Actions actions;
        actions.popUpMainMenu = [&](QPointF at) { calls.append(QStringLiteral("menu %1,%2").arg(at.x()).arg(at.y())); };
        actions.menuHost = &host;
        actions.toggleAlwaysOnTop = [&] { calls.append("alwaysOnTop"); };
        actions.toggleDoubleSize = [&] { calls.append("doubleSize"); };
        actions.currentTrackInfo = [&] { return current; };
        actions.showFileInfo = [&](const AudioCore::TrackInfo& info) { calls.append("info " + info.title); };
        actions.beep = [&] { calls.append("beep"); };
        auto* bar = new Tavlen::ClutterBarView(skin.skin, actions, &visualizer, scale, &host);
        bar->setAlwaysOnTop(true);
        activate(host);
        const auto at = [&](Layout::ClutterButton which) {
            return (Layout::rect(which).center() * scale).toPoint();
        };
        const auto corner = [&](Layout::ClutterButton which) {
            return (Layout::rect(which).topLeft() * scale).toPoint();
        };
        EXPECT_EQ(renderedWidget(host).pixel(corner(Layout::ClutterButton::alwaysOnTop)),
                  skin.sprite("MAIN_CLUTTER_BAR_BUTTON_A_SELECTED"));
        for (const auto& [which, name] : {std::pair{Layout::ClutterButton::mainMenu, "O"},
                                         std::pair{Layout::ClutterButton::fileInfo, "I"},
                                         std::pair{Layout::ClutterButton::visualizer, "V"}}) {
            const QString sprite = QStringLiteral("MAIN_CLUTTER_BAR_BUTTON_%1_SELECTED").arg(name);
            EXPECT_EQ(renderedWidget(host).pixel(corner(which)), backdropColour) << name;
            QTest::mousePress(host.windowHandle(), Qt::LeftButton, {}, at(which));
            EXPECT_EQ(renderedWidget(host).pixel(corner(which)), skin.sprite(sprite)) << name;
            QTest::mouseRelease(host.windowHandle(), Qt::LeftButton, {}, at(which));
            EXPECT_EQ(renderedWidget(host).pixel(corner(which)), backdropColour) << name;
        }
        EXPECT_EQ(calls, (QStringList{"menu 10,33", "beep"}));

        QMenu* menu = bar->visualizerMenu();
        ASSERT_NE(menu, nullptr);
        // The visualizer menu opens at the host's (10, 62) times the scale, mapped to global
        // coordinates.
        EXPECT_EQ(menu->pos(), host.mapToGlobal(QPoint(10 * scale, 62 * scale)));
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items[0]->text(), "Spectrum Analyzer");
        EXPECT_EQ(items[1]->text(), "Oscilloscope");
        EXPECT_EQ(items[2]->text(), "Off");
        EXPECT_FALSE(items[0]->isChecked());
        EXPECT_TRUE(items[1]->isChecked());
        // Choosing Off sets the model's mode. The menu is then closed and the mode restored, so
        // the next scale starts from oscilloscope.
        items[2]->trigger();
        EXPECT_EQ(visualizer.mode(), Tavlen::VisualizerModel::Mode::off);
        menu->close();
        visualizer.setMode(Tavlen::VisualizerModel::Mode::oscilloscope);

        calls.clear();
        // Once there is a current track, file info shows it instead of beeping, and A and D call
        // their toggles.
        current = AudioCore::TrackInfo{};
        current->title = "Song";
        QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, at(Layout::ClutterButton::fileInfo));
        QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, at(Layout::ClutterButton::alwaysOnTop));
        QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, at(Layout::ClutterButton::doubleSize));
        EXPECT_EQ(calls, (QStringList{"info Song", "alwaysOnTop", "doubleSize"}));
    }
}

TEST(MainShadeView, backgroundFollowsFocusAndTheThumbFollowsTheFraction)
{
    FactorySkin skin;
    Support::ManualClock clock;
    ToolkitHostWindow host(1, 14);
    QStringList calls;
    Tavlen::MainShadeView::Actions actions;
    actions.positionChange = [&](double) { calls.append("change"); };
    actions.positionCommit = [&](double) { calls.append("seek"); };
    actions.toggleTimeMode = [&] { calls.append("timeMode"); };
    const SkinKit::MainWindowStatus playing(SkinKit::Transport::playing, SkinKit::TimeMode::elapsed,
                                            30, 100, 128, 44100, 2);
    auto* shade = new Tavlen::MainShadeView(skin.skin, playing, clock, nullptr, actions, 1, &host);
    activate(host);
    // The shade background switches between its selected and plain sprites with the window's
    // focus.
    EXPECT_EQ(renderedWidget(host).pixel(100, 1), skin.sprite("MAIN_SHADE_BACKGROUND_SELECTED", {100, 1}));
    deactivate(host);
    EXPECT_EQ(renderedWidget(host).pixel(100, 1), skin.sprite("MAIN_SHADE_BACKGROUND", {100, 1}));

    const struct {
        double elapsed;
        const char* thumb;
    } rows[] = {{30, "MAIN_SHADE_POSITION_THUMB_LEFT"}, {33, "MAIN_SHADE_POSITION_THUMB_LEFT"},
                {50, "MAIN_SHADE_POSITION_THUMB"}, {66, "MAIN_SHADE_POSITION_THUMB_RIGHT"},
                {70, "MAIN_SHADE_POSITION_THUMB_RIGHT"}};
    for (const auto& row : rows) {
        shade->setStatus(SkinKit::MainWindowStatus(SkinKit::Transport::playing,
                                                   SkinKit::TimeMode::elapsed, row.elapsed, 100,
                                                   128, 44100, 2));
        // The thumb's left edge is at 226 plus elapsed / 100 * 14, rounded. 30 gives 230, 33 gives
        // 231, 50 gives 233, 66 gives 235 and 70 gives 236. The left variant is used up to 33, the
        // middle one at 50, and the right one from 66.
        const int x = 226 + int(std::lround(row.elapsed / 100 * 14));
        EXPECT_EQ(renderedWidget(host).pixel(x, 4), skin.sprite(row.thumb)) << row.elapsed;
    }

    // A drag reports every move and seeks once, on release.
    activate(host);
    QTest::mousePress(host.windowHandle(), Qt::LeftButton, {}, QPoint(230, 7));
    QTest::mouseMove(host.windowHandle(), QPoint(236, 7));
    QTest::mouseMove(host.windowHandle(), QPoint(238, 7));
    QTest::mouseRelease(host.windowHandle(), Qt::LeftButton, {}, QPoint(238, 7));
    // The press and each of the two moves report a change. The release at the last move's point
    // seeks once and adds no further change.
    EXPECT_EQ(calls, (QStringList{"change", "change", "change", "seek"}));

    // Without a TEXT sheet the mini time draws nothing but still toggles.
    calls.clear();
    shade->setSkin(withoutSheet(skin.skin, "TEXT"));
    // (142, 7) is on the mini time. With no TEXT sheet it draws nothing, but a click still toggles
    // the time mode.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(142, 7));
    EXPECT_EQ(calls, QStringList{"timeMode"});
}

TEST(MiniTimeView, blinksWhilePaused)
{
    FactorySkin skin;
    Support::ManualClock clock;
    ToolkitHostWindow host(1, 14);
    const SkinKit::MainWindowStatus paused(SkinKit::Transport::paused, SkinKit::TimeMode::elapsed,
                                           65, 100, 128, 44100, 2);
    new Tavlen::MiniTimeView(skin.skin, paused, clock, {}, 1, &host);
    host.show();
    // Cuts out the 30 by 6 mini time area so the shown and hidden halves can be compared.
    const QImage shown = renderedWidget(host).copy(127, 4, 30, 6);
    clock.advance(1s);
    const QImage hidden = renderedWidget(host).copy(127, 4, 30, 6);
    EXPECT_NE(shown, hidden);
    QImage blank(30, 6, QImage::Format_ARGB32_Premultiplied);
    blank.fill(backdropColour);
    QPainter painter(&blank);
    painter.drawImage(0, 0, skin.skin.miniTimeImage(SkinKit::MiniTime::blank()));
    painter.end();
    // In its hidden half, the blink draws the skin's blank mini time over the backdrop.
    EXPECT_EQ(hidden, blank);
    clock.advance(1s);
    // After another second the digits come back unchanged, so one full blink takes 2 seconds.
    EXPECT_EQ(renderedWidget(host).copy(127, 4, 30, 6), shown);
}

TEST(NoSkinPlaceholder, isFramedByScaleAndShowsTextsLiterally)
{
    Tavlen::NoSkinPlaceholder placeholder("<b>x</b>", 116, 2);
    // Height 116 at scale 2 gives 550 by 232, and setFrame(14, 2) shrinks the height to 28.
    EXPECT_EQ(placeholder.size(), QSize(550, 232));
    placeholder.setFrame(14, 2);
    EXPECT_EQ(placeholder.size(), QSize(550, 28));
    // Plain text format, so the markup in the description is shown as written rather than
    // rendered.
    EXPECT_EQ(placeholder.descriptionLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(placeholder.description(), "<b>x</b>");

    QStringList calls;
    // The button carries the given object name, and clicking it runs the callback once.
    QPushButton* museum = placeholder.addButton("Browse the Skin Museum…", "player.browseMuseum",
                                                [&] { calls.append("museum"); });
    EXPECT_EQ(museum->objectName(), "player.browseMuseum");
    museum->click();
    EXPECT_EQ(calls, QStringList{"museum"});

    placeholder.setFrame(116, 1);
    QImage picture(placeholder.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(backdropColour);
    placeholder.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // The top-left corner stays the backdrop because the frame is rounded. A point inside the
    // frame has the palette's window colour.
    EXPECT_EQ(picture.pixel(0, 0), backdropColour) << "rounded corner";
    EXPECT_EQ(picture.pixel(3, 58), placeholder.palette().color(QPalette::Window).rgba());
}
