// The main window's view against the renderer's picture of the same state, and its controls
// driven by mouse events on the window.
#include "MainWindowRig.h"

#include "MainWindow/MainWindowStatusLayer.h"
#include "MainWindow/MarqueeView.h"
#include "SkinWidgets/SkinSlider.h"
#include "SkinWidgets/SpriteButton.h"

#include "SkinKit/Layout/MainShadeLayout.h"
#include "SkinKit/Layout/MainSliders.h"
#include "SkinKit/Layout/MainWindowLayout.h"

#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;
using namespace MainWindowTesting;
using Layout = SkinKit::MainWindowLayout;
using SkinKit::MainSliders;
using SkinKit::MainWindowState;
using SkinKit::MainWindowStatus;
using SkinKit::TimeMode;
using SkinKit::Transport;

namespace {

// One row of the renderer comparison. The id feeds the failure trace, and focused decides whether
// the window is made active or inactive before setUp runs.
struct WindowMatchCase {
    const char* id;
    bool focused;
    // Sets the view (and the clock) and the renderer's state to say the same.
    std::function<void(MainWindowRig&, MainWindowState&)> setUp;
};

// Builds a title of length letters cycling A to Z. For example, length 40 gives A through Z
// followed by A through N, so index 27 is 'B'.
QString windowMatchTitle(int length)
{
    QString title;
    for (int i = 0; i < length; ++i)
        title.append(QChar(u'A' + i % 26));
    return title;
}

// Gives the view and the renderer the same title. The renderer is told the step outright, but the
// view works its step out from the clock, so the clock is advanced 220 ms per step: step 3
// advances it 660 ms and step 47 advances it 10340 ms.
void windowMatchMarquee(MainWindowRig& rig, MainWindowState& state, int length, int steps)
{
    state.marqueeText = windowMatchTitle(length);
    state.marqueeStep = steps;
    rig.view->setMarqueeText(state.marqueeText, false);
    rig.clock.advance(220ms * steps);
}

// Turns a skin coordinate into a window pixel. toPoint rounds, so (10.5, 3) becomes (11, 3) at
// scale 1 and lands exactly on (21, 6) at scale 2.
QPoint mainViewPoint(QPointF skinPoint, int scale)
{
    return (skinPoint * scale).toPoint();
}

QPoint mainViewCentre(const QRectF& rect, int scale)
{
    return mainViewPoint(rect.center(), scale);
}

// Press and release at one point with no move in between, so each control sees a click that starts
// and ends inside it.
void mainViewClick(QWindow* window, QPoint at)
{
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
}

// A running item with elapsed 50 of 200 seconds at 128 kbps, 44100 Hz and 2 channels, which is
// enough for the position slider to have a thumb.
MainWindowStatus mainViewPlaying(double elapsed = 50, double duration = 200)
{
    return MainWindowStatus(Transport::playing, TimeMode::elapsed, elapsed, duration, 128, 44100, 2);
}

} // namespace

// For each case at each scale, the view and MainWindowRenderer are set to the same state and drawn
// over the same opaque backdrop. The two pictures must then match pixel for pixel, with a
// tolerance of 0 and nothing ignored.
TEST(MainWindowView, drawsWhatTheRendererDrawsForTheSameState)
{
    const std::vector<WindowMatchCase> cases{
        {"idle focused", true, [](MainWindowRig& rig, MainWindowState& state) {
             state.marqueeText = "Tavlen";
             rig.view->setMarqueeText("Tavlen", false);
             // Sets the view to whatever volume the state holds, replacing the 0.78 the loop gives
             // every rig before setUp.
             rig.view->setVolume(state.volume);
         }},
        {"idle unfocused", false, [](MainWindowRig& rig, MainWindowState& state) {
             // The window is deactivated for this row, so the renderer must draw the unfocused
             // base as well.
             state.focused = false;
             rig.view->setVolume(state.volume);
         }},
        {"playing, remaining, 128 kbps, 44.1 kHz, stereo", true,
         [](MainWindowRig& rig, MainWindowState& state) {
             state.status = MainWindowStatus(Transport::playing, TimeMode::remaining, 10.5, 200, 128,
                                             44100, 2);
             // The position fraction is elapsed over duration: 10.5 / 200 = 0.0525.
             state.position = 10.5 / 200;
             rig.view->setStatus(state.status);
         }},
        {"paused, shown phase", true, [](MainWindowRig& rig, MainWindowState& state) {
             state.status = MainWindowStatus(Transport::paused, TimeMode::elapsed, 65, 200, 320,
                                             22050, 1);
             // 65 / 200 = 0.325.
             state.position = 65.0 / 200;
             rig.view->setStatus(state.status);
             // Moves the clock to 1 ms short of a second, the last moment of the shown half of the
             // pause blink. At that moment the view's time digits must still match the renderer's.
             rig.clock.advance(999ms);
         }},
        {"volume, balance, position and all toggles", true,
         [](MainWindowRig& rig, MainWindowState& state) {
             state.status = mainViewPlaying();
             state.position = 0.25;
             state.volume = 0.3f;
             state.balance = -0.6f;
             // Sets all four flags at once so that they match the loop below, which turns every
             // toggle on in the view.
             state.shuffle = state.repeatOn = state.eqOpen = state.playlistOpen = true;
             rig.view->setStatus(state.status);
             rig.view->setVolume(0.3f);
             rig.view->setBalance(-0.6f);
             for (const MainSliders::Toggle toggle : Support::allCases<MainSliders::Toggle>)
                 rig.view->setToggle(toggle, true);
         }},
        {"40-character title at step 0", true,
         [](MainWindowRig& rig, MainWindowState& state) { windowMatchMarquee(rig, state, 40, 0); }},
        {"40-character title at step 3", true,
         [](MainWindowRig& rig, MainWindowState& state) { windowMatchMarquee(rig, state, 40, 3); }},
        {"40-character title at step 47", true,
         [](MainWindowRig& rig, MainWindowState& state) { windowMatchMarquee(rig, state, 40, 47); }},
        {"spectrum bars", true, [](MainWindowRig& rig, MainWindowState& state) {
             // A single flat frame at level 0.8. Firing the manual ticker once with the source set
             // to playing makes the model compute bars, and their heights and peaks are then
             // copied into the renderer's state.
             rig.source.frames = {TavlenTestSupport::ScriptedVisualizerSource::flatFrame(0.8f, 0, 1)};
             rig.source.setState(AudioCore::PlaybackState::playing);
             rig.ticker->fire(1.0, 0.1);
             const AudioCore::VisBars& bars = rig.visualizer->bars();
             state.visualizer = MainWindowState::Spectrum{
                 QList<int>(bars.heights.begin(), bars.heights.end()),
                 QList<int>(bars.peaks.begin(), bars.peaks.end())};
             // Guards the row. If the bars stayed empty, both sides would draw no spectrum and the
             // match would prove nothing.
             ASSERT_GT(bars.heights[0], 0);
         }},
    };
    for (const int scale : {1, 2}) {
        for (const WindowMatchCase& row : cases) {
            SCOPED_TRACE(testing::Message() << row.id << " at scale " << scale);
            // Each row gets a fresh rig, so marquee, clock and toggle settings cannot leak from
            // one row into the next.
            MainWindowRig rig(scale);
            // The view's background comes from the renderer's own base images, so any difference
            // points at the layers drawn on top of it.
            rig.useRenderedBase();
            rig.view->setVolume(0.78f);
            MainWindowState state(stoppedStatus());
            // Starts the renderer with no title, matching a view whose title no row has set.
            state.marqueeText = QString();
            // The view is shown before it is activated, because activation acts on a visible
            // window.
            rig.view->show();
            if (row.focused)
                activate(*rig.view);
            else
                deactivate(*rig.view);
            row.setUp(rig, state);
            const QImage ours = renderedWidget(*rig.view);
            const QImage reference = renderedReference(rig.skin.skin, state, scale);
            // A tolerance of 0 and an empty ignored list, so any single pixel that differs
            // anywhere fails the row.
            const SkinKit::ImageDiff::Result diff = SkinKit::ImageDiff::compare(ours, reference, 0, {});
            EXPECT_EQ(diff.differingOutsideIgnored, 0);
            // The comparison must cover more than half of the window's pixels. At scale 2 that is
            // more than 275 * 116 * 4 / 2 = 63800.
            EXPECT_GT(diff.compared, 275 * 116 * scale * scale / 2);
        }
    }
}

TEST(MainWindowView, transportButtonsShowTheirPressedSpriteAndActOnReleaseInside)
{
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        MainWindowRig rig(scale);
        activate(*rig.view);
        const QPoint play = mainViewCentre(Layout::rect(Layout::Transport::play), scale);
        // The skin point where the play button's pressed sprite begins. When idle, that same point
        // shows the main background at offset (39, 88).
        const QPoint corner = mainViewPoint(QPointF(39, 88), scale);
        const QRgb idle = renderedWidget(*rig.view).pixel(corner);
        EXPECT_EQ(idle, rig.skin.sprite("MAIN_WINDOW_BACKGROUND", {39, 88}));

        QTest::mousePress(rig.window(), Qt::LeftButton, {}, play);
        // While the button is held, the corner shows the first pixel of the active sprite, and no
        // action has been called yet.
        EXPECT_EQ(renderedWidget(*rig.view).pixel(corner), rig.skin.sprite("MAIN_PLAY_BUTTON_ACTIVE"));
        QTest::mouseRelease(rig.window(), Qt::LeftButton, {}, play);
        EXPECT_EQ(rig.calls, QStringList{"play"});
        // After the release inside the button, play has been called once and the idle pixel is
        // back.
        EXPECT_EQ(renderedWidget(*rig.view).pixel(corner), idle);

        rig.calls.clear();
        QTest::mousePress(rig.window(), Qt::LeftButton, {}, play);
        // Pressing on play and leaving it before the release cancels the press, and a right-button
        // click acts on nothing. The empty list covers both.
        QTest::mouseMove(rig.window(), mainViewPoint(QPointF(200, 100), scale));
        QTest::mouseRelease(rig.window(), Qt::LeftButton, {}, mainViewPoint(QPointF(200, 100), scale));
        QTest::mouseClick(rig.window(), Qt::RightButton, {}, play);
        EXPECT_TRUE(rig.calls.isEmpty()) << rig.calls.join(",").toStdString();
    }
}

// Runs every hit area of the normal and shade layouts at both scales. Each click at a control's
// centre must call exactly that control's actions and nothing from its neighbours.
TEST(MainWindowView, everyControlOfTheNormalAndShadeLayoutsActsAloneAtItsCentre)
{
    struct HitCase {
        const char* id;
        QRectF rect;
        QStringList calls;
    };
    const auto tr = [](Layout::Transport which) { return Layout::rect(which); };
    const auto toggle = [](MainSliders::Toggle which) {
        const MainSliders::ToggleFrame frame = MainSliders::frame(which);
        return QRectF(frame.origin, frame.size);
    };
    // File info beeps because the rig's currentTrackInfo gives no track. Volume and balance each
    // report a value and then clearFocus. Position reports a change and then a seek. The marquee
    // and a bare point in the status area call nothing.
    const QList<HitCase> normal{
        {"previous", tr(Layout::Transport::previous), {"previous"}},
        {"play", tr(Layout::Transport::play), {"play"}},
        {"pause", tr(Layout::Transport::pause), {"pause"}},
        {"stop", tr(Layout::Transport::stop), {"stop"}},
        {"next", tr(Layout::Transport::next), {"next"}},
        {"eject", tr(Layout::Transport::eject), {"eject"}},
        {"shuffle", toggle(MainSliders::Toggle::shuffle), {"shuffle"}},
        {"repeat", toggle(MainSliders::Toggle::repeatAll), {"repeat"}},
        {"equalizer", toggle(MainSliders::Toggle::equalizer), {"equalizer"}},
        {"playlist", toggle(MainSliders::Toggle::playlist), {"playlist"}},
        {"always on top", Layout::rect(Layout::ClutterButton::alwaysOnTop), {"alwaysOnTop"}},
        {"file info", Layout::rect(Layout::ClutterButton::fileInfo), {"beep"}},
        {"double size", Layout::rect(Layout::ClutterButton::doubleSize), {"doubleSize"}},
        {"time", Layout::timeHitArea, {"timeMode"}},
        {"volume", QRectF(MainSliders::volume.origin, MainSliders::volume.size), {"volume", "clearFocus"}},
        {"balance", QRectF(MainSliders::balance.origin, MainSliders::balance.size), {"balance", "clearFocus"}},
        {"position", QRectF(MainSliders::position.origin, MainSliders::position.size),
         {"positionChange", "seek"}},
        {"shade", Layout::rect(Layout::TitleButton::shade), {"shade"}},
        {"marquee", Layout::marqueeHitArea, {}},
        {"bare status area", QRectF(104, 40, 1, 1), {}},
    };
    using Shade = SkinKit::MainShadeLayout;
    const QList<HitCase> shade{
        {"shade previous", Shade::frame(Layout::Transport::previous), {"previous"}},
        {"shade play", Shade::frame(Layout::Transport::play), {"play"}},
        {"shade pause", Shade::frame(Layout::Transport::pause), {"pause"}},
        {"shade stop", Shade::frame(Layout::Transport::stop), {"stop"}},
        {"shade next", Shade::frame(Layout::Transport::next), {"next"}},
        {"shade eject", Shade::frame(Layout::Transport::eject), {"eject"}},
        {"mini time", Shade::miniTimeHitArea, {"timeMode"}},
        {"shade button", Layout::rect(Layout::TitleButton::shade), {"shade"}},
        {"shade position", QRectF(MainSliders::shadePosition.origin, MainSliders::shadePosition.size),
         {"positionChange", "seek"}},
    };
    for (const int scale : {1, 2}) {
        for (const bool shaded : {false, true}) {
            MainWindowRig rig(scale);
            // A playing status comes first, because without a running item the position slider
            // takes clicks but reports nothing.
            rig.view->setStatus(mainViewPlaying());
            rig.view->setShaded(shaded);
            activate(*rig.view);
            for (const HitCase& row : shaded ? shade : normal) {
                SCOPED_TRACE(testing::Message() << row.id << " at scale " << scale);
                // Clears the list for each row, so each row's expected calls cover that click
                // alone.
                rig.calls.clear();
                mainViewClick(rig.window(), mainViewCentre(row.rect, scale));
                EXPECT_EQ(rig.calls, row.calls) << rig.calls.join(",").toStdString();
            }
            // The visualizer's rectangle cycles the mode.
            const QRectF vis = shaded ? Shade::visualizerFrame : Layout::visualizer;
            rig.calls.clear();
            mainViewClick(rig.window(), mainViewCentre(vis, scale));
            EXPECT_TRUE(rig.calls.isEmpty());
            // Clicking the visualizer calls no action but changes the model itself. One click from
            // the rig's starting mode reaches the oscilloscope.
            EXPECT_EQ(rig.visualizer->mode(), Tavlen::VisualizerModel::Mode::oscilloscope);
        }
    }
}

TEST(MainWindowView, balanceThumbAndDragsMapTheFullRange)
{
    MainWindowRig rig(2);
    activate(*rig.view);
    // At scale 2, balance -1 puts the thumb's left edge at skin x 177 and balance +1 puts it at
    // skin x 201.
    for (const auto& [balance, thumbX] : {std::pair{-1.0f, 177}, std::pair{1.0f, 201}}) {
        rig.view->setBalance(balance);
        EXPECT_EQ(renderedWidget(*rig.view).pixel(mainViewPoint(QPointF(thumbX, 58), 2)),
                  rig.skin.sprite("MAIN_BALANCE_THUMB"))
            << balance;
    }
    const QPoint farLeft = mainViewPoint(QPointF(0, 60), 2);
    // Skin x 196 (177 + 7 + 12) reports balance 0 on the press. Dragging to x 0 clamps to -1, and
    // the release adds only clearFocus, with no third value.
    const QPoint middle = mainViewPoint(QPointF(177 + 7 + 12, 60), 2);
    QTest::mousePress(rig.window(), Qt::LeftButton, {}, middle);
    QTest::mouseMove(rig.window(), farLeft);
    QTest::mouseRelease(rig.window(), Qt::LeftButton, {}, farLeft);
    EXPECT_EQ(rig.calls, (QStringList{"balance", "balance", "clearFocus"}));
    EXPECT_EQ(rig.fractions, (QList<double>{0, -1}));
}

TEST(MainWindowView, positionThumbIsHiddenWithoutARunningItemAndFollowsADrag)
{
    MainWindowRig rig(1);
    activate(*rig.view);
    const QRectF track(MainSliders::position.origin, MainSliders::position.size);
    const QRgb thumb = rig.skin.sprite("MAIN_POSITION_SLIDER_THUMB");
    // None of these has a running item with a length: stopped, loading, and playing with duration
    // 0. The slider has no fraction for any of them, and a click on the track must call nothing.
    for (const MainWindowStatus& status :
         {stoppedStatus(),
          MainWindowStatus(Transport::loading, TimeMode::elapsed, 0, 200, {}, {}, {}),
          MainWindowStatus(Transport::playing, TimeMode::elapsed, 10, 0, {}, {}, {})}) {
        rig.view->setStatus(status);
        EXPECT_FALSE(rig.view->positionSlider()->fraction().has_value());
        mainViewClick(rig.window(), mainViewCentre(track, 1));
    }
    EXPECT_TRUE(rig.calls.isEmpty());

    rig.view->setStatus(mainViewPlaying(0, 200));
    // At elapsed 0 the thumb's left pixel sits at window (16, 72).
    EXPECT_EQ(renderedWidget(*rig.view).pixel(16, 72), thumb);
    const QPoint from(30, 75);  // thumb centre 30.5: fraction 0
    const QPoint to(250, 75);   // past the end: fraction 1
    QTest::mousePress(rig.window(), Qt::LeftButton, {}, from);
    QTest::mouseMove(rig.window(), to);
    // Feeding the dragged fraction back as the focus keeps the thumb at 1. Because of that, the
    // later status at 20 of 200 does not move it, and the selected thumb is drawn at 16 + 219.
    rig.view->setPositionFocus(rig.fractions.last()); // the model's answer to the change
    rig.view->setStatus(mainViewPlaying(20, 200));     // time goes on
    EXPECT_EQ(renderedWidget(*rig.view).pixel(16 + 219, 72),
              rig.skin.sprite("MAIN_POSITION_SLIDER_THUMB_SELECTED"));
    QTest::mouseRelease(rig.window(), Qt::LeftButton, {}, to);
    // The press reports 0, the move reports 1, and the release commits the last value, 1.
    EXPECT_EQ(rig.calls, (QStringList{"positionChange", "positionChange", "seek"}));
    EXPECT_EQ(rig.fractions, (QList<double>{0, 1, 1}));
}

TEST(MainWindowView, aDragCutOffByHidingTheWindowClearsTheFocusWithoutCommitting)
{
    MainWindowRig rig(2);
    rig.view->setStatus(mainViewPlaying());
    activate(*rig.view);
    for (const QRectF& track : {QRectF(MainSliders::volume.origin, MainSliders::volume.size),
                                QRectF(MainSliders::position.origin, MainSliders::position.size)}) {
        rig.calls.clear();
        QTest::mousePress(rig.window(), Qt::LeftButton, {}, mainViewCentre(track, 2));
        // Hiding the window mid-drag must end the drag with clearFocus and must not commit.
        rig.view->hide();
        EXPECT_EQ(rig.calls.last(), "clearFocus");
        EXPECT_FALSE(rig.calls.contains("seek"));
        activate(*rig.view);
        QTest::mouseRelease(rig.window(), Qt::LeftButton, {}, mainViewCentre(track, 2));
        // A release that arrives after the window is shown again belongs to no drag, so the call
        // list stays unchanged.
        EXPECT_EQ(rig.calls.last(), "clearFocus") << "a later release commits nothing";
    }

    // The title: a drag cut off ends like a release, and stepping resumes 1 s after showing.
    Tavlen::MarqueeView* marquee = rig.view->marquee();
    QTest::mousePress(rig.window(), Qt::LeftButton, {}, mainViewCentre(Layout::marqueeHitArea, 2));
    EXPECT_TRUE(marquee->isDragging());
    rig.view->hide();
    EXPECT_FALSE(marquee->isDragging());
    activate(*rig.view);
    QTest::mouseRelease(rig.window(), Qt::LeftButton, {}, mainViewCentre(Layout::marqueeHitArea, 2));
    // Counts from the release. For 999 ms nothing steps. The next 1 ms completes the one-second
    // pause, and 220 ms after that the marquee takes exactly one step.
    const qint64 step = marquee->step();
    rig.clock.advance(999ms);
    EXPECT_EQ(marquee->step(), step);
    rig.clock.advance(1ms + 220ms);
    EXPECT_EQ(marquee->step(), step + 1);
}
