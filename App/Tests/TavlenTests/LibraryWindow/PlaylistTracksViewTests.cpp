// The open playlist's track editor inside the track list, over the player model with a real
// browser model on the Music Assistant fake: removal (at once below ten rows, confirmed from ten,
// rows not ids, so one copy of a twice-held track goes alone), reordering by a drag within the
// list, the reorder caption and its stored flag, the gates while an edit is pending or without
// playlist editing, drops from elsewhere, the selection's upkeep and a source switch with the
// confirmation open. Drops are QDropEvents carrying the payload the list itself makes; the rows
// model runs under QAbstractItemModelTester.
#include "LibraryWindow/AlbumRow.h"
#include "Widgets/LibraryListView.h"
#include "LibraryWindow/PlaylistEditBar.h"
#include "LibraryWindow/PlaylistTracksView.h"
#include "LibraryWindow/TrackListView.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/PlaylistEditor.h"
#include "MusicBackendKit/MediaIDTransfer.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TavlenTestSupport/SettleViews.h"

#include <QAbstractItemModelTester>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using LibraryBrowser::LibraryBrowserModel;
using LibraryBrowser::LibrarySection;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::PlaylistEditing;
using MusicBackendKitTestSupport::FakeMusicBackend;
using Tavlen::MenuEntry;
using Tavlen::PlaylistTracksView;
using TavlenTestSupport::PlayerModelFixture;
using TavlenTestSupport::settleViews;
using TracksOp = FakeMusicBackend::Operation;

namespace {

// The capability set every harness server starts from; with editing false, playlistEditing is left
// out while the playlist itself may still claim addRemove, which is how
// WithoutPlaylistEditingTracksOnlyPlayQueueAndDrag turns off removal and reordering from the
// server's side alone.
BackendCapabilities playlistTracksServer(bool editing = true)
{
    auto capabilities = BackendCapabilities::remoteOutputs | BackendCapabilities::favorites
                        | BackendCapabilities::playlists | BackendCapabilities::search;
    return editing ? capabilities | BackendCapabilities::playlistEditing : capabilities;
}

// The track's id is of kind track with the raw string as its raw value, and its title is "Song "
// plus that string, so "t3" gives "Song t3"; the tests compare rows only through these raw ids.
LibraryTrack playlistTracksTrack(const QString& raw)
{
    LibraryTrack track;
    track.id = MediaID(MediaKind::track, raw);
    track.title = QStringLiteral("Song ") + raw;
    track.artistName = QStringLiteral("ABBA");
    track.duration = 60;
    return track;
}

// Tracks "t1" … "tN".
QList<LibraryTrack> playlistTracksNumbered(int count)
{
    QList<LibraryTrack> tracks;
    for (int n = 1; n <= count; ++n)
        tracks << playlistTracksTrack(QStringLiteral("t%1").arg(n));
    return tracks;
}

// Tracks in the order given, repeats kept: {"A", "B", "A"} yields two rows with equal ids, which
// the duplicate-row tests need.
QList<LibraryTrack> playlistTracksOf(const QStringList& raws)
{
    QList<LibraryTrack> tracks;
    for (const QString& raw : raws)
        tracks << playlistTracksTrack(raw);
    return tracks;
}

// isEditable follows addRemove alone, so both the default harness playlist (addRemove and reorder)
// and the addRemove-only caption playlists count as editable; reordering is told apart only
// through editing.
LibraryPlaylist playlistTracksPlaylist(const QString& raw, const QString& name, PlaylistEditing editing)
{
    LibraryPlaylist playlist;
    playlist.id = MediaID(MediaKind::playlist, raw);
    playlist.name = name;
    playlist.editing = editing;
    playlist.isEditable = editing.contains(PlaylistEditing::addRemove);
    return playlist;
}

// The track list over a connected browser model with "Road Trip" (p1) open.
struct PlaylistTracksHarness {
    // The defaults are twelve tracks t1 to t12, enough to reach the ten-row confirmation
    // threshold, a playlist allowing add, remove and reorder, and a server with playlistEditing.
    explicit PlaylistTracksHarness(QList<LibraryTrack> tracks = playlistTracksNumbered(12),
                                   PlaylistEditing editing = PlaylistEditing::addRemove | PlaylistEditing::reorder,
                                   BackendCapabilities capabilities = playlistTracksServer())
        : f(QVariantMap(), capabilities),
          playlist(playlistTracksPlaylist(QStringLiteral("p1"), QStringLiteral("Road Trip"), editing))
    {
        // The fake library is filled before the browser model is made, so the model's first read
        // already finds the playlist and its tracks.
        f.musicAssistant->library.playlists = {playlist};
        f.musicAssistant->library.playlistTracks.insert(playlist.id, std::move(tracks));
        browser = f.useBrowserModel();
        // The browser is told it has appeared and the event loop is settled before any view is
        // built over it.
        browser->appeared();
        settleViews();
        // A raw pointer is enough here: setCentralWidget below hands the view to the main window,
        // which owns and deletes it.
        view = new Tavlen::TrackListView(*f.model);
        view->setLibrary(browser);
        host.setCentralWidget(view);
        host.resize(600, 900);
        host.show();
        // The section is chosen before the playlist is selected, and the final settle lets the
        // playlist's rows load, so each test starts with tracks().rows() filled.
        browser->setSection(LibrarySection::playlists);
        browser->select(playlist);
        settleViews();
    }
    // Closing and settling runs pending events while f and the browser still exist; the members
    // are then destroyed in reverse order, host before browser and f.
    ~PlaylistTracksHarness()
    {
        host.close();
        settleViews();
    }
    PlaylistTracksView& tracks() const { return view->playlistTracks(); }
    Tavlen::LibraryListView& list() const { return tracks().list(); }
    // All rows go into one QItemSelection applied with ClearAndSelect, so each call replaces the
    // whole selection, and an empty list, as in select({}), clears it.
    void select(const QList<int>& rows) const
    {
        QItemSelection selection;
        for (const int row : rows) {
            const QModelIndex index = tracks().rows().index(row, 0);
            selection.select(index, index);
        }
        list().selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    // The raw ids of the rows model as it stands, so rows already taken out while a removal is
    // held are absent here before the server answers.
    QStringList order() const
    {
        QStringList raws;
        for (const auto& track : tracks().rows().tracks())
            raws << track.id.rawValue;
        return raws;
    }
    // The list must have focus for the key click to reach it; the settle lets the removal start or
    // the confirmation open before the caller checks.
    void pressDelete() const
    {
        list().setFocus();
        QTest::keyClick(&list(), Qt::Key_Delete);
        settleViews();
    }
    // The positions of each removal sent, without the playlist.
    QList<QStringList> removals() const
    {
        QList<QStringList> sent;
        for (const auto& call : f.musicAssistant->callsOf(TracksOp::remove))
            sent << call.arguments.mid(1);
        return sent;
    }
    // Only a visible box counts, so a confirmation already closed but not yet deleted reads as
    // nullptr.
    QMessageBox* confirmation() const
    {
        for (auto* box : host.findChildren<QMessageBox*>(QStringLiteral("library.playlist.removeConfirmation")))
            if (box->isVisible())
                return box;
        return nullptr;
    }
    // ASSERT_NE in a void helper returns only from this helper: a missing box or button fails the
    // test, but the caller goes on running.
    void answer(const char* button) const
    {
        QMessageBox* box = confirmation();
        ASSERT_NE(box, nullptr);
        // Buttons are found by object name, "library.playlist.remove" or
        // "library.playlist.remove.cancel".
        auto* pushButton = box->findChild<QPushButton*>(QString::fromUtf8(button));
        ASSERT_NE(pushButton, nullptr);
        pushButton->click();
        settleViews();
    }
    // Drops `data` (taken) on the list with the pointer in the upper half of `row`, so before it;
    // a row past the end drops below the last row. Answers whether the drop was taken.
    bool dropAt(QMimeData* data, int row) const
    {
        // The events below only point at the mime data, so it is owned here and freed when the
        // drop is done.
        std::unique_ptr<QMimeData> owned(data);
        const int count = tracks().rows().rowCount();
        QPoint point;
        // Two pixels below a row's top lies in its upper half, so the drop lands before that row;
        // for row at or past count, two pixels above the last row's bottom lands after it. With
        // five rows, row 3 means before t4 and row 5 means after t5.
        if (row < count) {
            const QRect rect = list().visualRect(tracks().rows().index(row, 0));
            point = QPoint(rect.center().x(), rect.top() + 2);
        } else {
            const QRect rect = list().visualRect(tracks().rows().index(count - 1, 0));
            point = QPoint(rect.center().x(), rect.bottom() - 2);
        }
        // The enter makes the list the drag's target, as a real drag does.
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, owned.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(list().viewport(), &enter);
        // Both copy and move are offered and the list decides; isAccepted afterwards tells whether
        // it took the drop.
        QDropEvent event(QPointF(point), Qt::CopyAction | Qt::MoveAction, owned.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(list().viewport(), &event);
        settleViews();
        return event.isAccepted();
    }

    PlayerModelFixture f;
    LibraryPlaylist playlist;
    std::shared_ptr<LibraryBrowserModel> browser;
    QMainWindow host;
    Tavlen::TrackListView* view = nullptr;
};

} // namespace

// Removal ----------------------------------------------------------------------------------------

TEST(PlaylistTracksViewTest, FewerThanTenRowsGoAtOnceAndNothingSelectedDoesNothing)
{
    // The default harness: twelve rows of t1 to t12 with full editing.
    PlaylistTracksHarness h;
    ASSERT_FALSE(h.tracks().isHidden());
    ASSERT_EQ(h.tracks().rows().rowCount(), 12);
    int resets = 0;
    // Counting resets shows whether the removal comes as row removals or as a whole reset of the
    // model.
    QObject::connect(&h.tracks().rows(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });

    // With no rows selected, Delete sends no removal at all.
    h.pressDelete();
    EXPECT_TRUE(h.removals().isEmpty());

    // Nine rows is one below the threshold, so no confirmation opens.
    h.select({0, 1, 2, 3, 4, 5, 6, 7, 8});
    // Holding the remove call keeps the edit pending, so the rows already taken out and the
    // pending caption can be checked before the server answers.
    h.f.musicAssistant->hold(TracksOp::remove);
    h.pressDelete();
    EXPECT_EQ(h.confirmation(), nullptr);
    EXPECT_EQ(h.tracks().editBar().pendingText(), QStringLiteral("Removing 9 tracks…"));
    EXPECT_EQ(h.order(), (QStringList{"t10", "t11", "t12"}));
    EXPECT_TRUE(h.tracks().selectedRows().isEmpty());
    h.f.musicAssistant->release(TracksOp::remove);
    settleViews();
    ASSERT_EQ(h.removals().size(), 1);
    // Positions are 1-based and sent highest first: rows 0 to 8 become "9" down to "1", all in one
    // call.
    EXPECT_EQ(h.removals().first(), (QStringList{"9", "8", "7", "6", "5", "4", "3", "2", "1"}));
    // The removal changed rows, it did not reset the list.
    EXPECT_EQ(resets, 0);
}

TEST(PlaylistTracksViewTest, TenRowsAskFirstCancelKeepsThemAndRemoveTakesThem)
{
    // Ten rows reaches the threshold, so Delete opens the confirmation instead of removing.
    PlaylistTracksHarness h;
    const QList<int> ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    h.select(ten);
    h.pressDelete();
    ASSERT_NE(h.confirmation(), nullptr);
    EXPECT_EQ(h.confirmation()->text(), QStringLiteral("Remove 10 tracks from \u201CRoad Trip\u201D?"));
    // WindowModal blocks input to the window the box belongs to, not to the whole application.
    EXPECT_EQ(h.confirmation()->windowModality(), Qt::WindowModal);
    h.answer("library.playlist.remove.cancel");
    EXPECT_EQ(h.confirmation(), nullptr);
    EXPECT_TRUE(h.removals().isEmpty());
    EXPECT_EQ(h.tracks().rows().rowCount(), 12);
    // Cancelling leaves both the rows and the selection exactly as they were.
    EXPECT_EQ(h.tracks().selectedRows(), ten);

    // "Remove from Playlist" goes the same way.
    const auto entry = MenuEntry::find(h.tracks().menu(ten), QStringLiteral("Remove from Playlist"));
    ASSERT_TRUE(entry.has_value());
    entry->trigger();
    settleViews();
    ASSERT_NE(h.confirmation(), nullptr);
    // Removing through the menu entry ends in the same single call of ten positions, and the
    // selection is cleared.
    h.answer("library.playlist.remove");
    ASSERT_EQ(h.removals().size(), 1);
    EXPECT_EQ(h.removals().first().size(), 10);
    // Rows 0 to 9 held t1 to t10, so t11 and t12 are left.
    EXPECT_EQ(h.order(), (QStringList{"t11", "t12"}));
    EXPECT_TRUE(h.tracks().selectedRows().isEmpty());
}

TEST(PlaylistTracksViewTest, RowsNotIdsGoSoOneCopyOfATwiceHeldTrackGoesAlone)
{
    {
        // Three rows where rows 0 and 2 hold the same track A; only row 2, the second copy, is
        // selected.
        PlaylistTracksHarness h(playlistTracksOf({"A", "B", "A"}));
        h.select({2});
        h.f.musicAssistant->hold(TracksOp::remove);
        h.pressDelete();
        EXPECT_EQ(h.tracks().editBar().pendingText(), QStringLiteral("Removing 1 track…"));
        // The first A stays: the removal follows the selected row, not every row with that id.
        EXPECT_EQ(h.order(), (QStringList{"A", "B"}));
        h.f.musicAssistant->release(TracksOp::remove);
        settleViews();
        // Row 2 is sent as the 1-based position "3".
        EXPECT_EQ(h.removals(), (QList<QStringList>{{"3"}}));
    }
    {
        // Ten rows, two of them the same track: the dialog counts rows.
        PlaylistTracksHarness h(playlistTracksOf({"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9", "t1", "t10"}));
        // Rows 0 to 9 include the second t1 at row 9, so ten rows are chosen even though only nine
        // distinct tracks are among them; t10 at row 10 stays unselected.
        h.select({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        h.pressDelete();
        ASSERT_NE(h.confirmation(), nullptr);
        EXPECT_EQ(h.confirmation()->text(), QStringLiteral("Remove 10 tracks from \u201CRoad Trip\u201D?"));
        h.answer("library.playlist.remove");
        ASSERT_EQ(h.removals().size(), 1);
        EXPECT_EQ(h.removals().first().size(), 10);
        // Both copies of t1 go, since both rows were selected; only t10 is left.
        EXPECT_EQ(h.order(), (QStringList{"t10"}));
    }
}

TEST(PlaylistTracksViewTest, ARereadWhileTheDialogIsOpenRemovesOnlyRowsThatStillHoldTheirTracks)
{
    // The confirmation is opened over rows 0 to 9, holding t1 to t10, and left open while the
    // playlist is reread.
    PlaylistTracksHarness h;
    h.select({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    h.pressDelete();
    ASSERT_NE(h.confirmation(), nullptr);
    // The server's playlist changed: t1 is gone, so every row moved up one place.
    h.f.musicAssistant->library.playlistTracks.insert(h.playlist.id, playlistTracksNumbered(12).mid(1));
    // The editor rereads only because the given id is that of the open playlist.
    h.browser->playlistEditor()->reloadIfOpen(h.playlist.id);
    settleViews();
    ASSERT_EQ(h.order().first(), QStringLiteral("t2"));
    // Rows 0 to 9 now hold t2 to t11, none of them the track they held when chosen, so confirming
    // removes nothing.
    h.answer("library.playlist.remove");
    // No row still holds the track it held when the user chose: nothing goes.
    EXPECT_TRUE(h.removals().isEmpty());
    // Eleven rows is the reread's count, t2 to t12, untouched by the confirmed removal.
    EXPECT_EQ(h.tracks().rows().rowCount(), 11);
}

TEST(PlaylistTracksViewTest, WhileAnEditIsPendingNothingMoreCanBeRemovedOrMoved)
{
    // One row's removal is held pending, and the rest of the test checks that every other edit is
    // refused meanwhile.
    PlaylistTracksHarness h;
    h.select({0});
    h.f.musicAssistant->hold(TracksOp::remove);
    h.pressDelete();
    ASSERT_EQ(h.tracks().editBar().pendingText(), QStringLiteral("Removing 1 track…"));

    // A second Delete while the first removal is pending is ignored; the single removal counted at
    // the end shows it.
    h.select({0, 1});
    h.pressDelete();
    const auto entry = MenuEntry::find(h.tracks().menu({0}), QStringLiteral("Remove from Playlist"));
    ASSERT_TRUE(entry.has_value());
    // The menu still offers the entry, but disabled while the edit is pending.
    EXPECT_FALSE(entry->enabled);
    h.select({});
    // A reorder drop of row 0 before row 3 is refused during the pending removal, and no move is
    // sent.
    EXPECT_FALSE(h.dropAt(h.tracks().dragPayload(0), 3));
    EXPECT_EQ(h.f.musicAssistant->callCount(TracksOp::movePlaylistTrack), 0);

    h.f.musicAssistant->release(TracksOp::remove);
    settleViews();
    EXPECT_EQ(h.removals().size(), 1);
    // The held removal finishes alone: eleven rows remain.
    EXPECT_EQ(h.tracks().rows().rowCount(), 11);
}

// Reordering and drops ------------------------------------------------------------------------------

TEST(PlaylistTracksViewTest, ADragWithinTheListMovesOneRowAndNeverAdds)
{
    // Five rows keep the drop positions easy to trace.
    PlaylistTracksHarness h(playlistTracksNumbered(5));
    // The Fatal tester aborts the test on any breach of the item-model contract during the moves
    // and reread below.
    QAbstractItemModelTester tester(&h.tracks().rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    int resets = 0;
    QObject::connect(&h.tracks().rows(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });

    // A drag out carries the pressed row's id alone, whatever is selected.
    h.select({0, 3});
    // The payload is freed through the unique_ptr once read.
    std::unique_ptr<QMimeData> out(h.tracks().dragPayload(3));
    ASSERT_NE(out, nullptr);
    const auto transfer = MusicBackendKit::MediaIDTransfer::readFrom(*out);
    ASSERT_TRUE(transfer.has_value());
    EXPECT_EQ(transfer->ids, (QList<MediaID>{MediaID(MediaKind::track, QStringLiteral("t4"))}));

    // Two selected rows dragged: nothing moves.
    EXPECT_FALSE(h.dropAt(h.tracks().dragPayload(0), 4));
    // With rows 0 and 3 selected the drop is refused and no move call is made.
    EXPECT_EQ(h.f.musicAssistant->callCount(TracksOp::movePlaylistTrack), 0);

    // Row 0 dropped before row 3 lands at index 2; the selection moves with it.
    h.select({0});
    // Holding the move lets the local reorder be checked before the server answers.
    h.f.musicAssistant->hold(TracksOp::movePlaylistTrack);
    EXPECT_TRUE(h.dropAt(h.tracks().dragPayload(0), 3));
    EXPECT_EQ(h.tracks().editBar().pendingText(), QStringLiteral("Moving…"));
    // Traced: taking t1 out of index 0 leaves t2, t3, t4, t5; inserting it before t4, now at index
    // 2, gives t2, t3, t1, t4, t5.
    EXPECT_EQ(h.order(), (QStringList{"t2", "t3", "t1", "t4", "t5"}));
    EXPECT_EQ(h.tracks().selectedRows(), (QList<int>{2}));
    ASSERT_EQ(h.f.musicAssistant->callsOf(TracksOp::movePlaylistTrack).size(), 1);
    // The move is sent with the playlist and 1-based positions: from position 1 to position 3,
    // where t1 now sits.
    EXPECT_EQ(h.f.musicAssistant->callsOf(TracksOp::movePlaylistTrack).first().arguments,
              (QStringList{"playlist:p1", "1", "3"}));
    // The server now holds that order; its re-read changes nothing.
    h.f.musicAssistant->library.playlistTracks.insert(h.playlist.id, playlistTracksOf({"t2", "t3", "t1", "t4", "t5"}));
    // The fake already holds the new order when the move is released, so the reread that follows
    // finds nothing to change.
    h.f.musicAssistant->release(TracksOp::movePlaylistTrack);
    settleViews();
    EXPECT_EQ(h.order(), (QStringList{"t2", "t3", "t1", "t4", "t5"}));
    EXPECT_EQ(h.tracks().selectedRows(), (QList<int>{2}));
    // A drag within the list only reorders: no add call is ever made.
    EXPECT_EQ(h.f.musicAssistant->callCount(TracksOp::add), 0);
    // Neither the move nor its reread reset the model.
    EXPECT_EQ(resets, 0);
}

TEST(PlaylistTracksViewTest, DropsFromElsewhereAddToTheOpenPlaylist)
{
    // Three rows, so row 1 is a valid drop target inside the list.
    PlaylistTracksHarness h(playlistTracksNumbered(3));
    const MediaID album(MediaKind::album, QStringLiteral("a1"));
    // An album payload dropped before row 1 adds the album to the open playlist; the add call
    // carries only the playlist and the album id, no position.
    EXPECT_TRUE(h.dropAt(Tavlen::AlbumRow::payload(album), 1));
    ASSERT_EQ(h.f.musicAssistant->callsOf(TracksOp::add).size(), 1);
    EXPECT_EQ(h.f.musicAssistant->callsOf(TracksOp::add).first().arguments,
              (QStringList{"playlist:p1", "album:a1"}));

    // Only albums and tracks are added; artists alone are refused.
    EXPECT_FALSE(h.dropAt(Tavlen::AlbumRow::payload(MediaID(MediaKind::artist, QStringLiteral("x"))), 1));
    // The refused artist drop leaves the add count at one.
    EXPECT_EQ(h.f.musicAssistant->callCount(TracksOp::add), 1);
}

// Caption ----------------------------------------------------------------------------------------------

TEST(PlaylistTracksViewTest, CaptionForAPlaylistThatCannotBeReorderedUntilOK)
{
    // Add and remove only, no reorder, which is what brings the caption up.
    PlaylistTracksHarness h(playlistTracksNumbered(4), PlaylistEditing::addRemove);
    QWidget& caption = h.tracks().caption();
    EXPECT_EQ(caption.objectName(), QStringLiteral("library.playlist.reorderCaption"));
    // isVisibleTo measures visibility relative to the tracks view, so the check does not depend on
    // the window's own state on screen.
    ASSERT_TRUE(caption.isVisibleTo(&h.tracks()));
    QStringList texts;
    for (auto* label : caption.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Reordering needs a newer Music Assistant.")));
    // No reordering.
    h.select({0});
    // Without reorder in the playlist's editing, a drag within the list is refused.
    EXPECT_FALSE(h.dropAt(h.tracks().dragPayload(0), 3));
    EXPECT_EQ(h.f.musicAssistant->callCount(TracksOp::movePlaylistTrack), 0);

    auto* ok = caption.findChild<QPushButton*>(QStringLiteral("library.playlist.reorderCaption.ok"));
    ASSERT_NE(ok, nullptr);
    // Pressing OK hides the caption and stores the dismissed flag in the fixture's defaults.
    ok->click();
    settleViews();
    EXPECT_FALSE(caption.isVisibleTo(&h.tracks()));
    EXPECT_EQ(h.f.defaults.boolValue(PlaylistTracksView::captionDismissedKey()).value(), std::optional<bool>(true));

    // A list built anew on the same store, for another playlist of the kind, shows none.
    const LibraryPlaylist other = playlistTracksPlaylist(QStringLiteral("p2"), QStringLiteral("Mix"),
                                                         PlaylistEditing::addRemove);
    // A second playlist, also add and remove only, with two tracks, is put into the fake library.
    h.f.musicAssistant->library.playlists << other;
    h.f.musicAssistant->library.playlistTracks.insert(other.id, playlistTracksNumbered(2));
    // Replacing the central widget makes the main window delete the old view; h.view is updated so
    // tracks() and list() read the new one.
    auto* rebuilt = new Tavlen::TrackListView(*h.f.model);
    rebuilt->setLibrary(h.browser);
    h.host.setCentralWidget(rebuilt);
    h.view = rebuilt;
    h.browser->select(other);
    settleViews();
    ASSERT_EQ(h.tracks().rows().rowCount(), 2);
    // The editor still reports that reordering needs a newer server, so the caption stays hidden
    // only because of the stored flag.
    EXPECT_TRUE(h.browser->playlistEditor()->reorderNeedsNewerServer());
    EXPECT_FALSE(h.tracks().caption().isVisibleTo(&h.tracks()));
}

TEST(PlaylistTracksViewTest, AStoredFlagThatIsNotABoolCountsAsNotDismissed)
{
    PlaylistTracksHarness h(playlistTracksNumbered(2), PlaylistEditing::addRemove);
    // A string, not a bool, is stored under the flag's key.
    h.f.defaults.set(PlaylistTracksView::captionDismissedKey(), QStringLiteral("yes"));
    settleViews();
    // The non-bool value is read as not dismissed, so the caption shows.
    EXPECT_TRUE(h.tracks().caption().isVisibleTo(&h.tracks()));
}

TEST(PlaylistTracksViewTest, WithoutPlaylistEditingTracksOnlyPlayQueueAndDrag)
{
    // The playlist claims addRemove, but the server lacks playlistEditing, and that wins.
    PlaylistTracksHarness h(playlistTracksNumbered(12), PlaylistEditing::addRemove,
                            playlistTracksServer(false));
    // No reorder caption shows when the server cannot edit playlists at all.
    EXPECT_FALSE(h.tracks().caption().isVisibleTo(&h.tracks()));
    h.select({0, 1});
    h.pressDelete();
    EXPECT_EQ(h.confirmation(), nullptr);
    EXPECT_TRUE(h.removals().isEmpty());
    const auto menu = h.tracks().menu({0, 1});
    const auto remove = MenuEntry::find(menu, QStringLiteral("Remove from Playlist"));
    // The remove entry may be left out or shown disabled; either passes.
    EXPECT_TRUE(!remove || !remove->enabled);
    // find is dereferenced without a check here, so this line needs the entry to exist.
    EXPECT_TRUE(MenuEntry::find(menu, QStringLiteral("Add to Queue"))->enabled);
    h.select({0});
    EXPECT_FALSE(h.dropAt(h.tracks().dragPayload(0), 3));
    EXPECT_EQ(h.f.musicAssistant->callCount(TracksOp::movePlaylistTrack), 0);
    // Dragging out still yields a readable media id payload.
    std::unique_ptr<QMimeData> out(h.tracks().dragPayload(1));
    EXPECT_TRUE(MusicBackendKit::MediaIDTransfer::readFrom(*out).has_value());

    // Double-click plays from the clicked row.
    const QRect rect = h.list().visualRect(h.tracks().rows().index(1, 0));
    // A double-click in the centre of row 1 makes exactly one play call.
    QTest::mouseDClick(h.list().viewport(), Qt::LeftButton, {}, rect.center());
    settleViews();
    EXPECT_EQ(h.f.musicAssistant->callCount(TracksOp::play), 1);
}

// Selection upkeep ------------------------------------------------------------------------------------

TEST(PlaylistTracksViewTest, NewRowsRebuildTheSelectionCopyByCopy)
{
    // Rows A, B, A, C, D, with A held twice.
    PlaylistTracksHarness h(playlistTracksOf({"A", "B", "A", "C", "D"}));
    QAbstractItemModelTester tester(&h.tracks().rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The second A (the first selected copy), C and D.
    h.select({2, 3, 4});
    // The server's new order B, A, C, A: D is gone and the copies of A sit at rows 1 and 3.
    h.f.musicAssistant->library.playlistTracks.insert(h.playlist.id, playlistTracksOf({"B", "A", "C", "A"}));
    h.browser->playlistEditor()->reloadIfOpen(h.playlist.id);
    settleViews();
    ASSERT_EQ(h.order(), (QStringList{"B", "A", "C", "A"}));
    // The first selected A takes the first A; D went; B stays unselected.
    EXPECT_EQ(h.tracks().selectedRows(), (QList<int>{1, 2}));
}

TEST(PlaylistTracksViewTest, ARefusedRemovalPutsTheRowsBackWithoutReselectingThem)
{
    // Four rows; rows 1 and 3 are selected, but only row 1 is acted on.
    PlaylistTracksHarness h(playlistTracksNumbered(4));
    h.select({1, 3});
    // The fake fails the remove with an unreachable error instead of answering.
    h.f.musicAssistant->fail(TracksOp::remove, MusicBackendError::unreachable(QStringLiteral("down")));
    // Only the row acted on goes; the other selected row stays selected.
    const auto entry = MenuEntry::find(h.tracks().menu({1}), QStringLiteral("Remove from Playlist"));
    ASSERT_TRUE(entry.has_value());
    entry->trigger();
    settleViews();
    // After the failure the removed row is back in place, t1 to t4.
    EXPECT_EQ(h.order(), (QStringList{"t1", "t2", "t3", "t4"}));
    // The failure shows as error text on the edit bar.
    EXPECT_FALSE(h.tracks().editBar().errorText().isEmpty());
    // The returned row 1 is not reselected; row 3, never acted on, keeps its selection.
    EXPECT_EQ(h.tracks().selectedRows(), (QList<int>{3}));
}

// Source switch ----------------------------------------------------------------------------------------

TEST(PlaylistTracksViewTest, AnotherLibraryClosesTheConfirmationWithoutRemoving)
{
    PlaylistTracksHarness h;
    // Ten rows open the confirmation, which stays open when the library source changes.
    h.select({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    h.pressDelete();
    ASSERT_NE(h.confirmation(), nullptr);
    // The old browser is kept alive to check its editor after the switch.
    const std::shared_ptr<LibraryBrowserModel> old = h.browser;
    // The view is pointed at a new browser model from the same fixture.
    h.view->setLibrary(h.f.useBrowserModel());
    settleViews();
    EXPECT_EQ(h.confirmation(), nullptr);
    EXPECT_TRUE(h.removals().isEmpty());
    // The old editor still holds all twelve rows: switching closed the dialog without removing
    // anything.
    EXPECT_EQ(old->playlistEditor()->rows().size(), 12);
}
