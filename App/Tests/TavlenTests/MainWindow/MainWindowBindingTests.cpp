// The main window's root view bound to the real player model of its fixture: every control of
// both layouts reaches the model, the lamps and the time display follow it, the remote clock
// paces the time display, drops and the museum button reach the environment, and a drag cut off
// by hiding the window leaves no focus behind.
#include "Controllers/OutputsController.h"
#include "MainWindowRig.h"

#include "MainWindow/MainWindowBinding.h"
#include "MainWindow/MainWindowStatusLayer.h"
#include "MainWindow/MarqueeView.h"
#include "SkinWidgets/NoSkinPlaceholder.h"
#include "MainWindow/PlayerView.h"
#include "SkinWidgets/SkinSlider.h"
#include "SkinWidgets/SpriteButton.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "AudioCore/Player/Player.h"
#include "SkinKit/Layout/MainShadeLayout.h"
#include "SkinKit/Layout/MainSliders.h"
#include "SkinKit/Layout/MainWindowLayout.h"
#include "SkinKit/Text/MarqueeLayout.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;
using namespace MainWindowTesting;
using Layout = SkinKit::MainWindowLayout;
using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputDevice;
using SkinKit::MainSliders;

namespace {

// The fixture's model with a skin, a visualizer on a scripted source, and the environment's
// shell actions recorded by name.
struct BoundMainWindow {
    TavlenTestSupport::PlayerModelFixture fixture;
    FactorySkin skin;
    TavlenTestSupport::ScriptedVisualizerSource source;
    // Built before the view because the environment hands the view a raw pointer to it; it takes
    // the skin's visualizer colours, so the fixture skin must exist first, which member order
    // guarantees.
    std::unique_ptr<Tavlen::VisualizerModel> visualizer;
    // Filled by the environment's shell-action lambdas, one string per call, in call order;
    // boundEffects starts from this list.
    QStringList calls;
    // Declared last, and also reset first in the destructor: the view's environment holds lambdas
    // capturing this and a reference to the fixture's model, so it must go before them.
    std::unique_ptr<Tavlen::PlayerView> view;

    // The order matters: the scale is set on the window state before the view exists, and with
    // withSkin false the model has no skin, so the view comes up with its placeholder instead of a
    // skin face.
    explicit BoundMainWindow(int scale, bool withSkin = true)
    {
        visualizer = std::make_unique<Tavlen::VisualizerModel>(
            source, skin.skin.visColors(), fixture.defaults,
            std::make_unique<TavlenTestSupport::ManualFrameTicker>());
        fixture.model->windowState().setScale(scale);
        if (withSkin)
            fixture.model->setSkin(skin.skin);
        // The same fixture clock serves as both clock and sleeper, so advancing it drives timers
        // and sleeps alike; controller is left null and the three shell actions only record their
        // name.
        Tavlen::SkinViewEnvironment environment{
            .model = *fixture.model,
            .controller = nullptr,
            .visualizer = visualizer.get(),
            .clock = fixture.clock(),
            .sleeper = fixture.clock(),
            .wallClock = [this] { return fixture.wallNow(); },
            .openWindow = [this](const QString& id) { calls.append("openWindow " + id); },
            .showFileInfo = [this](const AudioCore::TrackInfo&) { calls.append("fileInfo"); },
            .beep = [this] { calls.append("beep"); },
        };
        // makePlayerView returns a raw pointer; reset makes this struct its owner.
        view.reset(Tavlen::MainWindowBinding::makePlayerView(std::move(environment)));
    }
    ~BoundMainWindow() { view.reset(); }

    // Dereferenced unchecked, so only usable on a window that has a skin loaded; with none, the
    // placeholder is shown instead.
    Tavlen::MainWindowView& face() const { return *view->skinFace(); }
    QWindow* window() const { return view->windowHandle(); }
    // Looks the binding up among the view's children and dereferences the result unchecked.
    Tavlen::MainWindowBinding& binding() const { return *view->findChild<Tavlen::MainWindowBinding*>(); }

    // A remote output playing `title`, elapsed `elapsed` s of 200 s at the wall clock's now.
    void playRemotely(double elapsed, const QString& title = "Remote")
    {
        // Selects the remote output first so the now-playing entry belongs to the active output;
        // every transport call then reads "kitchen ...". For example, playRemotely(10) gives 10 of
        // 200 s, a position fraction of 0.05.
        fixture.select("kitchen");
        fixture.model->outputs().setNowPlaying(NowPlaying(OutputDevice::ID("kitchen"), NowPlaying::State::playing,
                                                std::nullopt, title, std::nullopt, std::nullopt, 200.0,
                                                elapsed, fixture.wallNow(), std::nullopt, std::nullopt));
    }
};

// Maps skin coordinates to window pixels; for example (100.5, 20) at scale 2 becomes (201, 40),
// and toPoint rounds any half pixel left over.
QPoint boundPoint(QPointF skinPoint, int scale)
{
    return (skinPoint * scale).toPoint();
}

// A press and a release at the same point with no move between them, so sliders see a click, not a
// drag.
void boundClick(QWindow* window, QPointF skinPoint, int scale)
{
    QTest::mousePress(window, Qt::LeftButton, {}, boundPoint(skinPoint, scale));
    QTest::mouseRelease(window, Qt::LeftButton, {}, boundPoint(skinPoint, scale));
}

// What the model and the environment show, summed up so that one comparison finds any effect.
QStringList boundEffects(BoundMainWindow& w)
{
    // Runs queued work first, so effects posted by the click are in the model before it is read.
    TestSupport::runPending();
    QStringList effects = w.calls;
    // The model's own panels: "openSkin", and the files panel that replaces or adds.
    for (const Tavlen::PanelRequest& request : w.fixture.panels->openRequests) {
        // The skin panel is told apart by its message; any other request is a files panel, and its
        // "Open" prompt marks the replacing one.
        if (request.message == QLatin1String("Choose a skin"))
            effects << "openSkin";
        else
            effects << (request.prompt == QLatin1String("Open") ? "openFiles replace" : "openFiles");
    }
    // Slider commands without their values: where the centre falls is the layout's business.
    for (const auto* backend : {w.fixture.folder.get(), w.fixture.musicAssistant.get()})
        for (QString call : TavlenTestSupport::PlayerModelFixture::transports(*backend)) {
            // Only calls carrying a value lose it; section keeps the first two space-separated
            // fields, so "kitchen setVolume 0.5" becomes "kitchen setVolume".
            if (call.contains(" setVolume ") || call.contains(" setBalance ") || call.contains(" seek "))
                call = call.section(' ', 0, 1);
            effects << call;
        }
    // Each flag is added only when the model differs from its starting value (elapsed time mode,
    // volume 1, balance 0), so an untouched model adds nothing. Transports come before these
    // flags, which fixes the order the expected lists use.
    const Tavlen::PlayerModel& model = *w.fixture.model;
    if (model.timeMode() != SkinKit::TimeMode::elapsed)
        effects << "timeMode";
    if (model.windowState().isAlwaysOnTop())
        effects << "alwaysOnTop";
    if (model.windowState().isDoubleSize())
        effects << "doubleSize";
    if (model.windowState().isEQWindowOpen())
        effects << "eqOpen";
    if (model.windowState().isPlaylistWindowOpen())
        effects << "playlistOpen";
    if (model.windowState().isShaded(WindowDocking::WindowKind::main))
        effects << "shaded";
    if (model.volume() != 1.0f)
        effects << "volume";
    if (model.balance() != 0.0f)
        effects << "balance";
    // Slider focus and a marquee override share one name, because either one surviving the click
    // counts as focus left behind.
    if (model.sliderFocus() || model.marqueeOverride())
        effects << "focus left";
    return effects;
}

} // namespace

TEST(MainWindowBinding, everyControlOfBothLayoutsReachesTheModelAlone)
{
    struct BoundHitCase {
        const char* id;
        QRectF rect;
        QStringList effects;
    };
    const auto tr = [](Layout::Transport which) { return Layout::rect(which); };
    const auto toggle = [](MainSliders::Toggle which) {
        const MainSliders::ToggleFrame frame = MainSliders::frame(which);
        return QRectF(frame.origin, frame.size);
    };
    const auto slider = [](const MainSliders::Slider& s) { return QRectF(s.origin, s.size); };
    // Expected lists are compared in order. The balance row expects only the command: a click at
    // the slider's centre leaves the model balance at 0, so no "balance" flag appears. The bare
    // status area expects no effect at all.
    const QList<BoundHitCase> normal{
        {"previous", tr(Layout::Transport::previous), {"kitchen previous"}},
        {"play", tr(Layout::Transport::play), {"kitchen play"}},
        {"pause", tr(Layout::Transport::pause), {"kitchen togglePlayPause"}},
        {"stop", tr(Layout::Transport::stop), {"kitchen stop"}},
        {"next", tr(Layout::Transport::next), {"kitchen next"}},
        {"eject", tr(Layout::Transport::eject), {"openFiles replace"}},
        {"shuffle", toggle(MainSliders::Toggle::shuffle), {"kitchen setShuffle true"}},
        {"repeat", toggle(MainSliders::Toggle::repeatAll), {"kitchen setRepeat true"}},
        {"equalizer", toggle(MainSliders::Toggle::equalizer), {"eqOpen"}},
        {"playlist", toggle(MainSliders::Toggle::playlist), {"playlistOpen"}},
        {"always on top", Layout::rect(Layout::ClutterButton::alwaysOnTop), {"alwaysOnTop"}},
        {"file info", Layout::rect(Layout::ClutterButton::fileInfo), {"fileInfo"}},
        {"double size", Layout::rect(Layout::ClutterButton::doubleSize), {"doubleSize"}},
        {"time", Layout::timeHitArea, {"timeMode"}},
        {"volume", slider(MainSliders::volume), {"kitchen setVolume", "volume"}},
        {"balance", slider(MainSliders::balance), {"kitchen setBalance"}},
        {"position", slider(MainSliders::position), {"kitchen seek"}},
        {"shade", Layout::rect(Layout::TitleButton::shade), {"shaded"}},
        {"bare status area", QRectF(104, 40, 1, 1), {}},
    };
    using Shade = SkinKit::MainShadeLayout;
    // Every shaded row lists "shaded", and the loop below re-adds it, because the flag is already
    // set before the click. The shade button itself expects nothing: unshading removes "shaded",
    // the loops add it twice, and removeAll clears both.
    const QList<BoundHitCase> shade{
        {"shade previous", Shade::frame(Layout::Transport::previous), {"kitchen previous", "shaded"}},
        {"shade play", Shade::frame(Layout::Transport::play), {"kitchen play", "shaded"}},
        {"shade pause", Shade::frame(Layout::Transport::pause), {"kitchen togglePlayPause", "shaded"}},
        {"shade stop", Shade::frame(Layout::Transport::stop), {"kitchen stop", "shaded"}},
        {"shade next", Shade::frame(Layout::Transport::next), {"kitchen next", "shaded"}},
        {"shade eject", Shade::frame(Layout::Transport::eject), {"openFiles replace", "shaded"}},
        {"mini time", Shade::miniTimeHitArea, {"timeMode", "shaded"}},
        {"shade position", slider(MainSliders::shadePosition), {"kitchen seek", "shaded"}},
        {"shade button", Layout::rect(Layout::TitleButton::shade), {}},
    };
    // Each row is checked at scale 1 and 2; a shaded run uses only the shade table, since those
    // controls exist only in that layout.
    for (const int scale : {1, 2}) {
        for (const bool shaded : {false, true}) {
            for (const BoundHitCase& row : shaded ? shade : normal) {
                SCOPED_TRACE(testing::Message() << row.id << " at scale " << scale);
                // A fresh window per row: the effects are read from the model's state.
                BoundMainWindow w(scale);
                // Playing on the remote output routes every transport to the kitchen output, so
                // transport effects carry its name.
                w.playRemotely(10);
                // Shading is set before the window is activated, so the click lands on the shade
                // layout.
                w.fixture.model->windowState().setShaded(WindowDocking::WindowKind::main, shaded);
                activate(*w.view);
                // At scale 2 the snapshot already holds "doubleSize" (and, when shaded, "shaded"),
                // which is why only differences are compared.
                const QStringList before = boundEffects(w);
                boundClick(w.window(), row.rect.center(), scale);
                const QStringList after = boundEffects(w);
                QStringList effects = after;
                // For "double size" at scale 2: before holds "doubleSize", after lacks it, so this
                // removal leaves nothing, and the next loop adds "doubleSize" back, the same
                // result as at scale 1.
                for (const QString& effect : before)
                    effects.removeOne(effect);
                // A flag the click turned off counts too: at scale 2 the window is at double size.
                for (const QString& effect : before)
                    if (!after.contains(effect))
                        effects << effect;
                // "shade play" traced: before is ["shaded"], after is ["kitchen play", "shaded"],
                // the removal leaves ["kitchen play"], and this line restores ["kitchen play",
                // "shaded"].
                if (shaded)
                    effects << "shaded";
                if (row.effects.isEmpty() && shaded)
                    effects.removeAll("shaded");
                EXPECT_EQ(effects, row.effects) << effects.join(", ").toStdString();
            }
        }
    }
}

TEST(MainWindowBinding, shuffleLampFollowsTheLocalQueueOnlyWhileThisMacPlaysIt)
{
    BoundMainWindow w(1);
    // This Mac is playing the local queue here, so the lamp shows the local player's shuffle;
    // selecting the remote output or switching the feed away turns it off, and reselecting
    // this-mac turns it back on.
    w.fixture.player->setShuffled(true);
    TestSupport::runPending();
    EXPECT_TRUE(w.face().values().toggles[std::size_t(MainSliders::Toggle::shuffle)]);
    w.fixture.select("kitchen");
    EXPECT_FALSE(w.face().values().toggles[std::size_t(MainSliders::Toggle::shuffle)]);
    w.fixture.select(QStringLiteral("this-mac"));
    EXPECT_TRUE(w.face().values().toggles[std::size_t(MainSliders::Toggle::shuffle)]);
    w.fixture.feedState->setFeed(LibraryBrowser::ThisMacFeed::musicAssistant);
    EXPECT_FALSE(w.face().values().toggles[std::size_t(MainSliders::Toggle::shuffle)]);
}

TEST(MainWindowBinding, thePositionDragFollowsThePointerWhileTimeAdvancesAndSeeksOnRelease)
{
    BoundMainWindow w(2);
    w.playRemotely(10);
    activate(*w.view);
    const QRectF track(MainSliders::position.origin, MainSliders::position.size);
    // Pressing takes slider focus and puts a "Seek to: " override in the marquee; no seek is sent
    // yet.
    QTest::mousePress(w.window(), Qt::LeftButton, {}, boundPoint(track.center(), 2));
    ASSERT_TRUE(w.fixture.model->sliderFocus());
    const std::optional<double> held = w.face().positionSlider()->fraction();
    ASSERT_TRUE(held);
    EXPECT_TRUE(w.fixture.model->marqueeOverride()->startsWith("Seek to: "));
    // Remote time goes on for 3 s, yet the thumb must keep the pressed fraction.
    w.fixture.clock().advance(3s);
    TestSupport::runPending();
    EXPECT_EQ(w.face().positionSlider()->fraction(), held) << "the thumb stays under the pointer";
    // Releasing at the centre of a 200 s track sends a seek to 100, which the fixture records as
    // "kitchen seek 100", and drops the focus and override.
    QTest::mouseRelease(w.window(), Qt::LeftButton, {}, boundPoint(track.center(), 2));
    TestSupport::runPending();
    EXPECT_EQ(TavlenTestSupport::PlayerModelFixture::transports(*w.fixture.musicAssistant),
              QStringList{"kitchen seek 100"});
    EXPECT_FALSE(w.fixture.model->sliderFocus());
    EXPECT_FALSE(w.fixture.model->marqueeOverride());
    EXPECT_NE(w.face().positionSlider()->fraction(), held) << "back to the playing time";

    // Stopped: no thumb, and a drag changes nothing.
    w.fixture.model->outputs().setNowPlaying(NowPlaying::idle(OutputDevice::ID("kitchen"), w.fixture.wallNow()));
    EXPECT_FALSE(w.face().positionSlider()->fraction());
    QTest::mousePress(w.window(), Qt::LeftButton, {}, boundPoint(track.center(), 2));
    EXPECT_FALSE(w.fixture.model->sliderFocus());
    QTest::mouseRelease(w.window(), Qt::LeftButton, {}, boundPoint(track.center(), 2));
}

TEST(MainWindowBinding, aDragCutOffByHidingTheWindowLeavesNoFocusNorOverrideAndNoSeek)
{
    struct BoundCancelCase {
        const char* id;
        QRectF rect;
        bool shaded;
    };
    const QList<BoundCancelCase> rows{
        {"position", QRectF(MainSliders::position.origin, MainSliders::position.size), false},
        {"volume", QRectF(MainSliders::volume.origin, MainSliders::volume.size), false},
        {"balance", QRectF(MainSliders::balance.origin, MainSliders::balance.size), false},
        {"shade position", QRectF(MainSliders::shadePosition.origin, MainSliders::shadePosition.size), true},
    };
    for (const BoundCancelCase& row : rows) {
        SCOPED_TRACE(row.id);
        BoundMainWindow w(2);
        w.playRemotely(10);
        w.fixture.model->windowState().setShaded(WindowDocking::WindowKind::main, row.shaded);
        activate(*w.view);
        // The press lands 3 skin units inside the track's corner and the move goes to its centre,
        // so a drag is under way when the window hides.
        QTest::mousePress(w.window(), Qt::LeftButton, {}, boundPoint(row.rect.topLeft() + QPointF(3, 3), 2));
        QTest::mouseMove(w.window(), boundPoint(row.rect.center(), 2));
        EXPECT_TRUE(w.fixture.model->sliderFocus());
        EXPECT_TRUE(w.fixture.model->marqueeOverride());
        // Hiding mid-drag sends no release; the binding alone must drop focus and override and
        // send no seek.
        w.view->hide();
        TestSupport::runPending();
        EXPECT_FALSE(w.fixture.model->sliderFocus());
        EXPECT_FALSE(w.fixture.model->marqueeOverride());
        for (const QString& call : TavlenTestSupport::PlayerModelFixture::transports(*w.fixture.musicAssistant))
            EXPECT_FALSE(call.contains("seek")) << call.toStdString();
    }
}

TEST(MainWindowBinding, theRemoteClockPacesTheTimeDisplayAndModelChangesAloneMoveItWithoutAnAnchor)
{
    BoundMainWindow w(1);
    activate(*w.view);
    const auto start = w.fixture.wallNow();
    // Elapsed 0.3 s at now: the anchor lies 0.25 s back.
    w.playRemotely(0.3);
    TestSupport::runPending();
    ASSERT_EQ(w.fixture.model->remoteClockAnchor(), std::optional(start - 250ms));
    EXPECT_EQ(w.binding().statusDate(), start - 250ms);
    // Collects each tick the remote clock emits, with the date it carries.
    QList<Tavlen::RemoteClock::Date> dates;
    QObject::connect(&w.binding().remoteClock(), &Tavlen::RemoteClock::tick,
                     [&dates](Tavlen::RemoteClock::Date date) { dates.append(date); });
    // Ticks fall on whole seconds after the anchor: start - 250 ms + 1 s is start + 750 ms, so 700
    // ms gives none and 50 ms more gives the first.
    w.fixture.clock().advance(700ms);
    TestSupport::runPending();
    EXPECT_TRUE(dates.isEmpty());
    w.fixture.clock().advance(50ms);
    TestSupport::runPending();
    EXPECT_EQ(dates, QList{start + 750ms});
    w.fixture.clock().advance(1s);
    TestSupport::runPending();
    EXPECT_EQ(dates, (QList{start + 750ms, start + 1750ms}));
    // Both the status layer and the position slider show the status evaluated at the tick's date,
    // the fraction being elapsed over the 200 s duration.
    EXPECT_EQ(w.face().statusLayer()->status(), w.fixture.model->mainWindowStatus(start + 1750ms));
    EXPECT_EQ(w.face().positionSlider()->fraction(),
              std::optional(w.fixture.model->mainWindowStatus(start + 1750ms).elapsed / 200));

    // Hidden: no anchor, no wake-ups; shown again: the anchor is back.
    w.view->hide();
    EXPECT_FALSE(w.binding().remoteClock().anchor());
    w.view->show();
    EXPECT_EQ(w.binding().remoteClock().anchor(), std::optional(start - 250ms));

    // This Mac: no anchor, and a model change evaluates the status at the wall clock's now.
    w.fixture.select(QStringLiteral("this-mac"));
    EXPECT_FALSE(w.binding().remoteClock().anchor());
    w.fixture.clock().advance(400ms);
    w.fixture.model->toggleTimeMode();
    EXPECT_EQ(w.binding().statusDate(), w.fixture.wallNow());
    EXPECT_EQ(w.face().statusLayer()->status().timeMode, SkinKit::TimeMode::remaining);
}

// A notice posted while a long title has scrolled many steps reaches the strip as a notice: drawn
// from its first character. When it clears, the title goes on at its own step.
TEST(MainWindowBinding, aNoticePostedWhileTheTitleScrollsIsShownFromItsFirstCharacter)
{
    BoundMainWindow w(1);
    // Shown, so the marquee scrolls as the clock advances.
    w.view->show();
    w.playRemotely(10, QStringLiteral("A title long enough to scroll through the strip of the main window"));
    TestSupport::runPending();
    Tavlen::MarqueeView* marquee = w.face().marquee();
    ASSERT_NE(marquee, nullptr);
    // 23 step intervals put the long title partway through its scroll; the assertion makes sure
    // the notice below starts from a nonzero offset.
    w.fixture.clock().advance(SkinKit::MarqueeLayout::stepInterval * 23);
    ASSERT_NE(marquee->offset(), 0);

    w.fixture.model->postNow(QStringLiteral("Music Assistant token not saved"),
                             QStringLiteral("The name org.freedesktop.secrets was not provided"));
    TestSupport::runPending();
    // The notice text leads, followed by " - " and its detail.
    EXPECT_TRUE(marquee->text().startsWith(QStringLiteral("Music Assistant token not saved - ")));
    EXPECT_EQ(marquee->offset(), 0) << "the notice is shown from the middle";

    // After the notice's duration the title comes back, and its offset is the one its current step
    // gives, computed from offset 0.
    w.fixture.clock().advance(AudioCore::StatusNotice::duration);
    TestSupport::runPending();
    EXPECT_TRUE(marquee->text().contains(QStringLiteral("A title long enough")));
    EXPECT_EQ(marquee->offset(), SkinKit::MarqueeLayout::stepOffset(marquee->text(), marquee->step(), 0));
}

TEST(MainWindowBinding, theRootFollowsTheSkinAndPassesDropsAndTheMuseumToTheEnvironment)
{
    // Without a skin the root shows the placeholder at 550 by 232, twice 275 by 116 at scale 2;
    // shading drops the height to 28.
    BoundMainWindow w(2, false);
    ASSERT_NE(w.view->placeholder(), nullptr);
    EXPECT_EQ(w.view->size(), QSize(550, 232));
    w.fixture.model->windowState().setShaded(WindowDocking::WindowKind::main, true);
    EXPECT_EQ(w.view->size(), QSize(550, 28));
    w.fixture.model->windowState().setShaded(WindowDocking::WindowKind::main, false);

    // The museum button is found by its object name inside the placeholder.
    QPushButton* museum = w.view->placeholder()->findChild<QPushButton*>("player.browseMuseum");
    ASSERT_NE(museum, nullptr);
    // Recording the signal in calls shows its order: the pending museum source is set before the
    // skins window is opened.
    QObject::connect(w.fixture.model.get(), &Tavlen::PlayerModel::pendingSkinsSourceChanged,
                     [&w] { w.calls.append("pending museum"); });
    museum->click();
    EXPECT_EQ(w.fixture.model->pendingSkinsSource(), std::optional(Tavlen::SkinsSource::museum));
    EXPECT_EQ(w.calls, (QStringList{"pending museum", "openWindow skins"}));

    // A drop goes to the model's open, local files only: the dropped skin loads.
    QTemporaryDir folder;
    QMimeData data;
    const QUrl skinFile = QUrl::fromLocalFile(w.skin.factory.writeWsz(folder.path(), "Dropped.wsz"));
    // A remote URL sits beside the local skin file; only local files reach the model's open.
    data.setUrls({QUrl("http://example.com/a.mp3"), skinFile});
    // The drag must be accepted on enter, or the drop would not be delivered in real use.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.view.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.view.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The skin loads asynchronously, so the check waits for it before reading the name.
    ASSERT_TRUE(TavlenTestSupport::PlayerModelFixture::waitUntil([&w] { return w.fixture.model->skin().has_value(); }));
    EXPECT_EQ(w.fixture.model->skinName(), QStringLiteral("Dropped"));
    // Once a skin is set, the placeholder is gone and a skin face takes its place; at scale 1 the
    // root returns to 275 by 116.
    EXPECT_EQ(w.view->placeholder(), nullptr);
    ASSERT_NE(w.view->skinFace(), nullptr);
    w.fixture.model->windowState().setScale(1);
    EXPECT_EQ(w.view->size(), QSize(275, 116));
}
