// The playlist window's bottom bar (transport, eject and scroll buttons, the mini time with its
// blanking, blink and clock) and the five button menus with their dispatch.
#include "PlaylistTestRig.h"
#include "PlaylistWindowRig.h"

#include "Playlist/PlaylistBottomView.h"
#include "Playlist/PlaylistMenusView.h"
#include "Playlist/PlaylistMiniTimeView.h"
#include "SkinWidgets/SpriteButton.h"

#include "AudioCore/Player/Player.h"
#include "SkinKit/Display/MainWindowStatus.h"
#include "SkinKit/Display/MiniTime.h"
#include "MusicBackendKit/NowPlaying.h"
#include "MusicBackendKit/OutputDevice.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>

#include <gtest/gtest.h>

using namespace PlaylistWindowTesting;
using Menu = SkinKit::PlaylistLayout::Menu;
using Action = SkinKit::PlaylistLayout::MenuAction;

// The six action buttons are clicked in order. The first five each add one "this-mac" transport
// command to the folder backend's record, and the sixth, eject, adds the shell call "openFiles 1",
// where the add menu's file entry records "openFiles 0".
TEST(PlaylistBottomBar, transportButtonsSendTheirCommandsAndEjectOpensFilesReplacing)
{
    PlaylistWindowRig rig(2);
    rig.activate();
    // The rects are in layout coordinates, which rig.click takes directly. At scale 2 the first
    // button still starts at 128.
    const std::array<QRectF, 6> buttons = rig.layout().actionButtons();
    EXPECT_EQ(buttons[0].left(), 128);
    for (const QRectF& button : buttons)
        rig.click(button.center());
    // Flushes queued work so the clicks have reached the folder backend before its recorded
    // transports are read.
    TestSupport::runPending();
    EXPECT_EQ(TavlenTestSupport::PlayerModelFixture::transports(*rig.fixture.folder),
              (QStringList{"this-mac previous", "this-mac play", "this-mac togglePlayPause", "this-mac stop",
                           "this-mac next"}));
    EXPECT_EQ(rig.calls(), QStringList{"openFiles 1"});
}

// With three tracks every row fits, so scrolling down leaves the first visible row at 0. After
// twenty more tracks, each down click advances it by four (0, 4, 8) and an up click takes it back
// by four.
TEST(PlaylistBottomBar, scrollButtonsMoveTheListByFourRowsUnlessEverythingIsVisible)
{
    PlaylistWindowRig rig(1);
    rig.enqueue(3);
    rig.activate();
    rig.click(rig.layout().scrollDownButton().center());
    EXPECT_EQ(rig.playlist().visibleRange().first, 0);

    rig.enqueue(20);
    rig.click(rig.layout().scrollDownButton().center());
    EXPECT_EQ(rig.playlist().visibleRange().first, 4);
    rig.click(rig.layout().scrollDownButton().center());
    EXPECT_EQ(rig.playlist().visibleRange().first, 8);
    rig.click(rig.layout().scrollUpButton().center());
    EXPECT_EQ(rig.playlist().visibleRange().first, 4);
}

namespace {

// Starts from the stopped status and overrides only the four fields that the mini-time cases vary.
SkinKit::MainWindowStatus miniTimeStatus(SkinKit::Transport transport, SkinKit::TimeMode mode, double elapsed,
                                         double duration)
{
    SkinKit::MainWindowStatus status = MainWindowTesting::stoppedStatus();
    status.transport = transport;
    status.timeMode = mode;
    status.elapsed = elapsed;
    status.duration = duration;
    return status;
}

// One table row: id becomes the generated test name, and cells are the five characters expected, a
// sign cell followed by two minute and two second digits.
struct PlaylistMiniTimeCase {
    const char* id;
    SkinKit::Transport transport;
    SkinKit::TimeMode mode;
    double elapsed;
    double duration;
    QStringList cells;
};

class PlaylistMiniTimeCells : public testing::TestWithParam<PlaylistMiniTimeCase> {};

} // namespace

// charactersFor is called statically on a status alone, so these cases need no window or player.
TEST_P(PlaylistMiniTimeCells, blankTheDigitsInRemainingModeWithoutADuration)
{
    const PlaylistMiniTimeCase& c = GetParam();
    EXPECT_EQ(Tavlen::PlaylistMiniTimeView::charactersFor(miniTimeStatus(c.transport, c.mode, c.elapsed, c.duration)),
              c.cells);
}

// Worked cases. Elapsed 185 s is 3:05, giving " 0305". In remaining mode, 70 − 10 = 60 s gives
// "-0100". 7200 s is held at 99:59. Stopped blanks every cell. Remaining without a duration keeps
// only the "-".
INSTANTIATE_TEST_SUITE_P(
    PlaylistMiniTime, PlaylistMiniTimeCells,
    testing::Values(
        PlaylistMiniTimeCase{"remaining_no_duration_playing", SkinKit::Transport::playing,
                             SkinKit::TimeMode::remaining, 30, 0, {"-", " ", " ", " ", " "}},
        PlaylistMiniTimeCase{"stopped", SkinKit::Transport::stopped, SkinKit::TimeMode::remaining, 0, 0,
                             {" ", " ", " ", " ", " "}},
        PlaylistMiniTimeCase{"elapsed_185", SkinKit::Transport::playing, SkinKit::TimeMode::elapsed, 185, 300,
                             {" ", "0", "3", "0", "5"}},
        PlaylistMiniTimeCase{"beyond_99_59", SkinKit::Transport::playing, SkinKit::TimeMode::elapsed, 7200, 9000,
                             {" ", "9", "9", "5", "9"}},
        PlaylistMiniTimeCase{"remaining_with_duration", SkinKit::Transport::playing, SkinKit::TimeMode::remaining, 10,
                             70, {"-", "0", "1", "0", "0"}}),
    [](const testing::TestParamInfo<PlaylistMiniTimeCase>& info) { return std::string(info.param.id); });

// Two clicks on the hit area restore the original mode, so a click flips between exactly two
// states as far as this test sees.
TEST(PlaylistMiniTime, aClickTogglesTheTimeModeAndTheViewFollowsIt)
{
    PlaylistWindowRig rig(2);
    rig.activate();
    const SkinKit::TimeMode before = rig.model().timeMode();
    rig.click(rig.layout().miniTimeHitArea().center());
    EXPECT_NE(rig.model().timeMode(), before);
    rig.click(rig.layout().miniTimeHitArea().center());
    EXPECT_EQ(rig.model().timeMode(), before);
}

namespace {

// The mini time's five cells as rendered, cut from the whole window.
QImage playlistMiniTimeCells(PlaylistWindowRig& rig)
{
    // The blank image is used only for its size, to cut the five cells' rectangle, in window
    // pixels, out of the full render.
    const QImage cells = rig.skin.skin.miniTimeImage(SkinKit::MiniTime::blank());
    const QRect pixels(rig.at(rig.layout().miniTimeOrigin()), cells.size() * rig.scale);
    return rig.rendered().copy(pixels);
}

// The reference of a set of cells: the skin's mini-time image, each skin pixel s × s.
QImage playlistMiniTimeReference(PlaylistWindowRig& rig, const QStringList& characters)
{
    const QImage cells = rig.skin.skin.miniTimeImage(characters);
    // Nearest-neighbour scaling turns each skin pixel into an exact scale × scale block, so the
    // reference can be compared pixel for pixel with the render.
    return cells.scaled(cells.size() * rig.scale, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// `over` drawn over `base`, as the view draws the characters over what lies beneath.
QImage playlistMiniTimeOver(const QImage& base, const QImage& over)
{
    // The base is copied into the premultiplied format before painting, so the digits compose over
    // it with alpha and the caller's base is left unchanged.
    QImage composed = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&composed);
    painter.drawImage(0, 0, over);
    painter.end();
    return composed;
}

// What the folder backend reports for This Mac's queue: the ten-second track in `state`.
void playlistMiniTimeReport(PlaylistWindowRig& rig, MusicBackendKit::NowPlaying::State state)
{
    using MusicBackendKit::OutputDevice;
    // Builds an idle report for This Mac at the rig's wall time, then marks it paused or playing
    // with the player's real position. The pending work is run so the view has it before
    // returning.
    MusicBackendKit::NowPlaying value =
        MusicBackendKit::NowPlaying::idle(OutputDevice::thisMacID(), rig.fixture.wallNow());
    value.state = state;
    value.duration = 10;
    value.elapsed = rig.fixture.player->currentTime();
    rig.fixture.folder->pushNowPlaying(OutputDevice::thisMacID(), value);
    TestSupport::runPending();
}

} // namespace

// Runs at scales 1 and 2. The track is 10 × 44100 frames, ten seconds at 44.1 kHz, matching the
// ten-second duration the report gives.
TEST(PlaylistMiniTime, whilePausedTheCellsBlinkEverySecondAndAClickStillTogglesTheMode)
{
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        PlaylistWindowRig rig(scale);
        rig.activate();
        const AudioCore::Track track = rig.fixture.rig.wav(QStringLiteral("paused"), 10 * 44100);
        rig.fixture.player->enqueue({track});
        rig.fixture.player->play();
        rig.fixture.rig.settle();
        // Plays 4410 frames, a tenth of a second, before pausing so there are non-blank cells to
        // blink.
        rig.fixture.rig.pump(4410);
        rig.fixture.player->pause();
        rig.fixture.rig.settle();
        // The folder backend reports the pause on This Mac's now-playing stream.
        playlistMiniTimeReport(rig, MusicBackendKit::NowPlaying::State::paused);
        ASSERT_EQ(rig.fixture.player->state(), AudioCore::PlaybackState::paused);

        const QStringList shown = rig.windowView()->bottom()->miniTime()->characters();
        // A blank display would make the visible and hidden phases look the same and prove
        // nothing.
        ASSERT_NE(shown, SkinKit::MiniTime::blank());
        const QImage digits = playlistMiniTimeReference(rig, shown);
        const auto advance = [&rig](std::chrono::milliseconds by) {
            rig.fixture.clock().advance(by);
            TestSupport::runPending();
        };

        // The hidden phase shows what lies under the cells; the visible one the digits over it.
        const QImage startsWith = playlistMiniTimeCells(rig);
        // The phase holds for the whole first second: at 999 ms nothing has changed, and the extra
        // 1 ms flips it.
        advance(std::chrono::milliseconds(999));
        EXPECT_EQ(playlistMiniTimeCells(rig), startsWith) << "0.999 s";
        advance(std::chrono::milliseconds(1));
        const QImage hidden = playlistMiniTimeCells(rig);
        // The hidden capture shows only what lies under the cells, so painting the digits over it
        // yields the visible phase without a second capture.
        const QImage visible = playlistMiniTimeOver(hidden, digits);
        EXPECT_NE(hidden, visible) << "1.0 s";
        EXPECT_EQ(startsWith, visible) << "a pause starts visible";
        // After the first flip, the phases alternate every 1000 ms: visible at 2.0 s, hidden at
        // 3.0 s.
        advance(std::chrono::milliseconds(1000));
        EXPECT_EQ(playlistMiniTimeCells(rig), visible) << "2.0 s";
        advance(std::chrono::milliseconds(1000));
        EXPECT_EQ(playlistMiniTimeCells(rig), hidden) << "3.0 s";

        // In the hidden phase a click on the cells still toggles the time mode.
        const SkinKit::TimeMode before = rig.model().timeMode();
        // The click lands while the cells are hidden, and the mode still changes.
        rig.click(rig.layout().miniTimeHitArea().center());
        EXPECT_NE(rig.model().timeMode(), before);

        // Playing again shows the cells steadily.
        rig.fixture.player->play();
        rig.fixture.rig.settle();
        playlistMiniTimeReport(rig, MusicBackendKit::NowPlaying::State::playing);
        const Tavlen::PlaylistMiniTimeView& miniTime = *rig.windowView()->bottom()->miniTime();
        // For three simulated seconds the cells match freshly computed characters each time, with
        // no hidden phase. The reference is rebuilt each second in case the characters change.
        for (int second = 0; second < 3; ++second) {
            SCOPED_TRACE(second);
            EXPECT_EQ(playlistMiniTimeCells(rig),
                      playlistMiniTimeOver(hidden, playlistMiniTimeReference(rig, miniTime.characters())));
            advance(std::chrono::milliseconds(1000));
        }
        // Stops playback and settles before the rig of this scale is destroyed.
        rig.fixture.player->stop();
        rig.fixture.rig.settle();
    }
}

namespace {

// Opens a menu through its button and answers the entry's button.
Tavlen::SpriteButton* playlistMenuEntry(PlaylistWindowRig& rig, const QString& sprite)
{
    // Only looks up the entry's sprite button by sprite name; opening the menu is left to the
    // caller's clicks.
    return rig.windowView()->menus()->entry(sprite);
}

} // namespace

TEST(PlaylistMenus, theAddButtonOpensItsMenuAndASecondClickThereAddsFiles)
{
    PlaylistWindowRig rig(2);
    rig.activate();
    const QPointF add = rig.layout().menuButton(Menu::add).center();
    rig.click(add);
    EXPECT_EQ(rig.playlist().openMenu(), Menu::add);
    EXPECT_TRUE(playlistMenuEntry(rig, QStringLiteral("PLAYLIST_ADD_FILE"))->isVisible());
    // A second click on the same button while its menu is open runs the add-file entry and closes
    // the menu.
    rig.click(add);
    EXPECT_EQ(rig.calls(), QStringList{"openFiles 0"});
    EXPECT_EQ(rig.playlist().openMenu(), std::nullopt);

    // Clicking another menu button while one is open switches straight to that menu.
    rig.click(add);
    rig.click(rig.layout().menuButton(Menu::remove).center());
    EXPECT_EQ(rig.playlist().openMenu(), Menu::remove);
    EXPECT_EQ(rig.layout().menuButton(Menu::list).left(), 231);
}

// Thirty tracks make the list scrollable, so a press on the scroll track could move it. While a
// menu is open, that press and a press on the first title button only close the menu: the window
// stays unshaded and the list neither scrolls nor drags.
TEST(PlaylistMenus, withAMenuOpenAClickOnTheTitleBarOrScrollBarOnlyClosesIt)
{
    PlaylistWindowRig rig(1);
    rig.enqueue(30);
    rig.activate();
    rig.click(rig.layout().menuButton(Menu::selection).center());
    ASSERT_EQ(rig.playlist().openMenu(), Menu::selection);
    rig.click(rig.layout().titleButtonRects()[0].center());
    EXPECT_EQ(rig.playlist().openMenu(), std::nullopt);
    EXPECT_FALSE(rig.model().windowState().isShaded(WindowDocking::WindowKind::playlist));

    rig.click(rig.layout().menuButton(Menu::selection).center());
    rig.click(rig.layout().scrollTrack().center());
    EXPECT_EQ(rig.playlist().openMenu(), std::nullopt);
    EXPECT_EQ(rig.playlist().scrollPosition(), 0);
    EXPECT_FALSE(rig.playlist().isDraggingScroll());
}

TEST(PlaylistMenus, hoveringAnEntryHighlightsOnlyThatEntry)
{
    PlaylistWindowRig rig(1);
    rig.activate();
    rig.click(rig.layout().menuButton(Menu::remove).center());
    // Assumes the remove menu's third entry is crop. Each entry's pixel at skin offset (1, 1) is
    // compared with the same pixel of its plain sprite or of the sprite with the "_SELECTED"
    // suffix.
    const QList<SkinKit::PlaylistLayout::MenuEntry> entries = rig.layout().menuEntries(Menu::remove);
    ASSERT_EQ(entries[2].sprite, QStringLiteral("PLAYLIST_CROP"));
    const auto pixel = [&rig](const SkinKit::PlaylistLayout::MenuEntry& entry) {
        return rig.rendered().pixel(rig.at(entry.rect.topLeft() + QPointF(1, 1)));
    };
    rig.move(entries[2].rect.center());
    EXPECT_EQ(rig.windowView()->menus()->hovered(), QStringLiteral("PLAYLIST_CROP"));
    EXPECT_EQ(pixel(entries[2]), rig.skin.sprite(QStringLiteral("PLAYLIST_CROP_SELECTED"), {1, 1}));
    EXPECT_EQ(pixel(entries[1]), rig.skin.sprite(entries[1].sprite, {1, 1}));

    // Moving to another entry moves the highlight: crop returns to its plain sprite while
    // entries[1] shows its selected one.
    rig.move(entries[1].rect.center());
    EXPECT_EQ(rig.windowView()->menus()->hovered(), entries[1].sprite);
    EXPECT_EQ(pixel(entries[2]), rig.skin.sprite(QStringLiteral("PLAYLIST_CROP"), {1, 1}));
    EXPECT_EQ(pixel(entries[1]), rig.skin.sprite(entries[1].sprite + QStringLiteral("_SELECTED"), {1, 1}));
}

namespace {

struct PlaylistDispatchCase {
    const char* id;
    SkinKit::PlaylistLayout::MenuAction action;
    // Worked counts with rows 1 and 2 of 6 selected: remove selected leaves 4, crop keeps 2,
    // remove all and new list leave 0, and the rest leave 6.
    int tracksLeft;     // of 6, rows 1 and 2 selected; -1: not checked
    QStringList calls;  // the shell's recorded calls
    bool popsUpMenu;
};

class PlaylistMenuDispatch : public testing::TestWithParam<PlaylistDispatchCase> {};

} // namespace

TEST_P(PlaylistMenuDispatch, runsTheEntrysActionThenClosesTheMenu)
{
    const PlaylistDispatchCase& c = GetParam();
    PlaylistWindowRig rig(1);
    rig.enqueue(6);
    rig.playlist().click(1);
    rig.playlist().shiftClick(2);
    // The open menu is always misc whatever the action, so the check at the next step shows run
    // closes any open menu, not only the entry's own.
    rig.playlist().setOpenMenu(Menu::misc);
    rig.windowView()->menus()->run(c.action);
    EXPECT_EQ(rig.playlist().openMenu(), std::nullopt);
    EXPECT_EQ(rig.windowView()->menus()->hovered(), std::nullopt);
    if (c.tracksLeft >= 0) {
        EXPECT_EQ(rig.fixture.player->queue().tracks().size(), c.tracksLeft);
    }
    EXPECT_EQ(rig.calls(), c.calls);
    // Lets a popup that run only schedules appear. Sort and options pop up a QMenu, which is
    // closed so no popup outlives the case.
    QApplication::processEvents();
    QMenu* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_EQ(popup != nullptr, c.popsUpMenu);
    if (popup)
        popup->close();
}

INSTANTIATE_TEST_SUITE_P(
    PlaylistMenus, PlaylistMenuDispatch,
    testing::Values(PlaylistDispatchCase{"add_file", Action::addFile, 6, {"openFiles 0"}, false},
                    PlaylistDispatchCase{"remove_selected", Action::removeSelected, 4, {}, false},
                    PlaylistDispatchCase{"crop", Action::crop, 2, {}, false},
                    PlaylistDispatchCase{"remove_all", Action::removeAll, 0, {}, false},
                    PlaylistDispatchCase{"new_list", Action::newList, 0, {}, false},
                    PlaylistDispatchCase{"remove_misc", Action::removeMisc, 6, {}, false},
                    PlaylistDispatchCase{"add_url_without_library", Action::addURL, 6, {}, false},
                    PlaylistDispatchCase{"sort", Action::sortList, 6, {}, true},
                    PlaylistDispatchCase{"options", Action::miscOptions, 6, {}, true}),
    [](const testing::TestParamInfo<PlaylistDispatchCase>& info) { return std::string(info.param.id); });

TEST(PlaylistMenus, selectionEntriesChangeTheSelection)
{
    PlaylistWindowRig rig(1);
    rig.enqueue(4);
    Tavlen::PlaylistMenusView* menus = rig.windowView()->menus();
    // Worked: select all on 4 tracks gives 4 rows, select none clears them, and inverting after
    // selecting row 0 gives {1, 2, 3}.
    menus->run(Action::selectAll);
    EXPECT_EQ(rig.playlist().selectedIndices().size(), 4);
    menus->run(Action::selectNone);
    EXPECT_TRUE(rig.playlist().selectedIndices().isEmpty());
    rig.playlist().click(0);
    menus->run(Action::invertSelection);
    EXPECT_EQ(rig.playlist().selectedIndices(), (QSet<int>{1, 2, 3}));
}

TEST(PlaylistMenus, clickingAnEntryRunsTheActionItCarries)
{
    PlaylistWindowRig rig(1);
    rig.enqueue(3);
    rig.activate();
    rig.click(rig.layout().menuButton(Menu::selection).center());
    ASSERT_EQ(rig.playlist().openMenu(), Menu::selection);
    // Finds the select-all entry by its action rather than its position, clicks it, and returns.
    // ADD_FAILURE reports the case where the menu has no such entry.
    for (const SkinKit::PlaylistLayout::MenuEntry& entry : rig.layout().menuEntries(Menu::selection)) {
        if (entry.action != Action::selectAll)
            continue;
        rig.click(entry.rect.center());
        EXPECT_EQ(rig.playlist().selectedIndices().size(), 3);
        EXPECT_EQ(rig.playlist().openMenu(), std::nullopt);
        return;
    }
    ADD_FAILURE() << "the selection menu has no select-all entry";
}

TEST(PlaylistMenus, fileInfoWithNothingSelectedAndNoCurrentTrackOnlyClosesTheMenu)
{
    PlaylistWindowRig rig(1);
    rig.enqueue(2);
    rig.playlist().setOpenMenu(Menu::misc);
    // With no row selected and nothing played, fileInfo shows no info but still closes the menu.
    rig.windowView()->menus()->run(Action::fileInfo);
    EXPECT_EQ(rig.playlist().openMenu(), std::nullopt);
    EXPECT_TRUE(rig.fixture.workspace->shownInfos.isEmpty());

    rig.playlist().click(1);
    // Run again without reopening the menu: one selected row is enough to show exactly one info.
    rig.windowView()->menus()->run(Action::fileInfo);
    ASSERT_EQ(rig.fixture.workspace->shownInfos.size(), 1);
}
