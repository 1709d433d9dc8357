// The playlist window as its controller builds it, over the real root view, list input and resize
// grip: files dropped anywhere on the window are added, whichever layer lies under the drop (the
// list's input overlay, the title bar's drag strip, the grip or the skin-drawn views), at scale 1
// and 2; and the list's keys work however the window became active. Drags, clicks and keys go to
// the window's QWindow, so Qt's own dispatch picks the widget that gets them.
#include "PlaylistWindowRig.h"

#include "../Window/WindowTestDoubles.h"
#include "../Window/WindowTestRig.h"

#include "Playlist/PlaylistListInputView.h"
#include "Playlist/PlaylistResizeView.h"
#include "Playlist/PlaylistWindowOverlays.h"
#include "Window/SkinWindow.h"
#include "Window/SkinWindowController.h"
#include "Window/TitleBarDragView.h"

#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "Support/ManualClock.h"
#include "TestSupport/TemporaryFolder.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace PlaylistWindowTesting;

namespace {

// The playlist window with its controller, root view and overlays, as the application builds it,
// shown and active.
struct PlaylistWindowHost {
    PlaylistWindowRig rig;
    TavlenTests::FakeDockingDesktop desktop;
    Support::ManualClock clock;
    Tavlen::PlaylistView* root = nullptr;
    std::unique_ptr<Tavlen::SkinWindowController> controller;

    explicit PlaylistWindowHost(int scale) : rig(scale)
    {
        controller = std::make_unique<Tavlen::SkinWindowController>(
            Tavlen::SkinWindowKind::playlist(PlaylistLayout::Steps::zero()), rig.model().windowState(),
            [this](Tavlen::SkinWindowController& host) -> QWidget* {
                Tavlen::SkinViewEnvironment environment = rig.environment();
                environment.controller = &host;
                root = new Tavlen::PlaylistView(environment);
                return root;
            },
            desktop, clock, Tavlen::PlaylistWindowOverlays::factory(rig.playlist()));
        controller->show();
        QApplication::setActiveWindow(&window());
        QCoreApplication::processEvents();
    }

    Tavlen::SkinWindow& window() const { return controller->window(); }
    QWindow* handle() const { return window().windowHandle(); }
    QWidget* list() const { return controller->playlistOverlays().list; }
    QWidget* grip() const { return controller->playlistOverlays().resize; }
    QPoint at(QPointF skin) const { return (skin * rig.scale).toPoint(); }
    void click(QPointF skin) { QTest::mouseClick(handle(), Qt::LeftButton, {}, at(skin)); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(handle(), key, modifiers); }
    QList<int> selected()
    {
        QList<int> rows = rig.model().playlist().selectedIndices().values();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

// Places on the playlist window at steps zero (275 × 116 skin pixels), and what lies there.
enum class HostLayer { listOverlay, dragStrip, resizeGrip, skinViews };

const PlaylistLayout hostLayout(PlaylistLayout::Steps::zero());
const QPointF hostList = hostLayout.trackArea().center();
// Below the three rows the tests enqueue, still inside the list.
const QPointF hostBelowRows(100, 70);
const QPointF hostTitleBar(100, 10);
const QPointF hostScrollBar = hostLayout.scrollTrack().center();
// Between the bottom bar's menu buttons and its action buttons, no button under it.
const QPointF hostBottomBar(125, 112);
const QPointF hostGrip = hostLayout.resizeTarget().center();

bool hostLies(const PlaylistWindowHost& host, QPointF skin, HostLayer layer)
{
    const QWidget* there = host.window().childAt(host.at(skin));
    switch (layer) {
    case HostLayer::listOverlay: return there == host.list();
    case HostLayer::dragStrip: return there == &host.controller->dragView();
    case HostLayer::resizeGrip: return there == host.grip();
    case HostLayer::skinViews: return there && host.root->isAncestorOf(there);
    }
    return false;
}

struct HostDragAnswers {
    bool entered = false;
    bool moved = true;
    bool dropped = false;
};

// A drag of `data` that enters the window at the path's first point, moves along the path and is
// dropped at its last point, as Qt's platform layer sends it to a window.
HostDragAnswers hostDragAndDrop(QWindow* window, const QList<QPoint>& path, const QMimeData& data)
{
    HostDragAnswers answers;
    QDragEnterEvent enter(path.first(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    answers.entered = enter.isAccepted();
    for (const QPoint& point : path) {
        QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        answers.moved = answers.moved && move.isAccepted();
    }
    QDropEvent drop(QPointF(path.last()), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QCoreApplication::sendEvent(window, &drop);
    answers.dropped = drop.isAccepted();
    return answers;
}

struct PlaylistDropCase {
    const char* id;
    QList<QPointF> path;
    HostLayer layer;  // under the drop
};

class PlaylistWindowDrops : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Scales, PlaylistWindowDrops, ::testing::Values(1, 2));

TEST_P(PlaylistWindowDrops, aFolderDroppedAnywhereOnTheWindowIsAdded)
{
    const PlaylistDropCase cases[] = {
        {"on the list's input overlay", {hostList}, HostLayer::listOverlay},
        {"on the title bar", {hostTitleBar}, HostLayer::dragStrip},
        {"on the scroll bar", {hostScrollBar}, HostLayer::skinViews},
        {"on the bottom bar", {hostBottomBar}, HostLayer::skinViews},
        {"on the resize grip", {hostGrip}, HostLayer::resizeGrip},
        {"from the bottom bar onto the list", {hostBottomBar, hostList}, HostLayer::listOverlay},
        {"from the list onto the bottom bar", {hostList, hostBottomBar}, HostLayer::skinViews},
    };
    TestSupport::TemporaryFolder folder;
    AudioCoreTestSupport::TestAudioFormat format;
    format.frames = 4410;
    AudioCoreTestSupport::writeWav(folder.path(), QStringLiteral("tone.wav"), format);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder.path())});

    for (const PlaylistDropCase& row : cases) {
        SCOPED_TRACE(row.id);
        PlaylistWindowHost host(GetParam());
        ASSERT_TRUE(hostLies(host, row.path.last(), row.layer));
        QList<QPoint> path;
        for (const QPointF& skin : row.path)
            path << host.at(skin);

        const HostDragAnswers answers = hostDragAndDrop(host.handle(), path, data);

        EXPECT_TRUE(answers.entered);
        EXPECT_TRUE(answers.moved);
        EXPECT_TRUE(answers.dropped);
        EXPECT_TRUE(TavlenTestSupport::PlayerModelFixture::waitUntil(
            [&host] { return host.rig.fixture.player->queue().tracks().size() == 1; }))
            << "the dropped folder's file was not added";
    }
}

// A root that takes no drops, as the equalizer's: its window takes none either, at any layer.
TEST(SkinWindowDrops, aWindowWhoseRootTakesNoDropsRefusesThemEverywhere)
{
    TavlenTests::WindowTestRig rig;
    auto controller = rig.make(Tavlen::SkinWindowKind::equalizer());
    controller->show();
    TavlenTests::WindowTestRig::settle();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/music/a.flac"))});
    for (const QPoint point : {QPoint(100, 5), QPoint(100, 60)}) {
        const HostDragAnswers answers = hostDragAndDrop(controller->window().windowHandle(), {point}, data);
        EXPECT_FALSE(answers.entered);
        EXPECT_FALSE(answers.dropped);
    }
}

struct PlaylistFocusCase {
    const char* id;
    std::function<void(PlaylistWindowHost&)> activate;
};

class PlaylistWindowKeys : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Scales, PlaylistWindowKeys, ::testing::Values(1, 2));

TEST_P(PlaylistWindowKeys, theListsKeysWorkHoweverTheWindowBecameActive)
{
    const PlaylistFocusCase cases[] = {
        {"a click on the title bar", [](PlaylistWindowHost& host) { host.click(hostTitleBar); }},
        {"a click on the bottom bar", [](PlaylistWindowHost& host) { host.click(hostBottomBar); }},
        {"a click on the scroll bar", [](PlaylistWindowHost& host) { host.click(hostScrollBar); }},
        {"a click on the list below its rows", [](PlaylistWindowHost& host) { host.click(hostBelowRows); }},
        {"a click on the title bar, another window, then back from the keyboard",
         [](PlaylistWindowHost& host) {
             host.click(hostTitleBar);
             QWidget other;
             other.show();
             QApplication::setActiveWindow(&other);
             QCoreApplication::processEvents();
             QApplication::setActiveWindow(&host.window());
         }},
        {"Tab in the window", [](PlaylistWindowHost& host) { host.key(Qt::Key_Tab); }},
    };
    // Files that play, so the row Return plays stays the current one.
    TestSupport::TemporaryFolder folder;
    AudioCoreTestSupport::TestAudioFormat format;
    format.frames = 44100 * 10;
    QList<AudioCore::Track> tracks;
    for (int i = 1; i <= 3; ++i) {
        AudioCore::Track track = PlaylistWindowRig::track(QStringLiteral("Track %1").arg(i));
        track.source.filePath = AudioCoreTestSupport::writeWav(folder.path(), QStringLiteral("%1.wav").arg(i), format);
        tracks << track;
    }
    for (const PlaylistFocusCase& row : cases) {
        SCOPED_TRACE(row.id);
        PlaylistWindowHost host(GetParam());
        host.rig.fixture.player->enqueue(tracks);
        row.activate(host);
        QCoreApplication::processEvents();
        ASSERT_TRUE(host.window().isActiveWindow());

        // Without a row to go from, Down starts at the top row.
        host.key(Qt::Key_Down);
        host.key(Qt::Key_Down);
        EXPECT_EQ(host.selected(), QList<int>({1}));
        host.key(Qt::Key_Return);
        EXPECT_EQ(host.rig.fixture.player->queue().currentIndex(), 1);
        host.key(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(host.selected(), QList<int>({0, 1, 2}));
        host.key(Qt::Key_Delete);
        EXPECT_TRUE(host.rig.fixture.player->queue().tracks().isEmpty());
    }
}

// While shaded the list is hidden: the window holds the focus and its hotkeys work; the list takes
// the focus back when the window leaves shade mode.
TEST(PlaylistWindowShadedKeys, whileShadedTheWindowKeepsTheFocusForItsHotkeys)
{
    PlaylistWindowHost host(1);
    host.rig.enqueue(3);
    host.click(hostTitleBar);
    EXPECT_EQ(QApplication::focusWidget(), host.list());

    host.rig.model().windowState().setShaded(WindowDocking::WindowKind::playlist, true);
    QCoreApplication::processEvents();
    ASSERT_FALSE(host.list()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &host.window());
    QSignalSpy hotkeys(&host.window(), &Tavlen::SkinWindow::hotkeyPressed);
    host.key(Qt::Key_Down);
    EXPECT_EQ(hotkeys.count(), 1);
    EXPECT_TRUE(host.selected().isEmpty());

    host.rig.model().windowState().setShaded(WindowDocking::WindowKind::playlist, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), host.list());
    host.key(Qt::Key_Down);
    EXPECT_EQ(host.selected(), QList<int>({0}));
    EXPECT_EQ(hotkeys.count(), 1);
}

} // namespace
