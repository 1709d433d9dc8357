// The Playlists section's list over the player model with a real browser model on the Music
// Assistant fake: group headers and rows, selection (headers never take it), drops on rows, the
// playlist menu with its rights, refusals, export and import, the Delete key, the message bar;
// and the list and the track editor in the library window, with a source switch while the
// removal confirmation is open. The grouped adapter runs under QAbstractItemModelTester.
#include "LibraryWindow/AlbumRow.h"
#include "Widgets/LibraryListView.h"
#include "LibraryWindow/LibraryRowDelegate.h"
#include "LibraryWindow/LibraryWindowView.h"
#include "LibraryWindow/PagedListAdapter.h"
#include "LibraryWindow/PagedListView.h"
#include "Widgets/PlaceholderView.h"
#include "LibraryWindow/PlaylistListView.h"
#include "LibraryWindow/PlaylistMessageBar.h"
#include "LibraryWindow/PlaylistRowDelegate.h"
#include "LibraryWindow/PlaylistTracksView.h"
#include "LibraryWindow/TrackListView.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/PlaylistsModel.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TavlenTestSupport/RealLibraryObjects.h"
#include "TavlenTestSupport/SettleViews.h"
#include "TestSupport/RunTask.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using LibraryBrowser::LibraryBrowserModel;
using LibraryBrowser::LibrarySection;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::PlaylistEditing;
using MusicBackendKit::PlaylistSource;
using MusicBackendKitTestSupport::FakeMusicBackend;
using Tavlen::LibraryRowDelegate;
using Tavlen::MenuEntry;
using Tavlen::PlaylistListView;
using TavlenTestSupport::PlayerModelFixture;
using TavlenTestSupport::settleViews;
using ListOp = FakeMusicBackend::Operation;

namespace {

// Builds the server's capability set: the four base capabilities always, plus playlistEditing only
// when `editing` is true. Passing false is how the menu test shrinks a row's menu to "Favorite"
// and the Delete-key case "no capability" gets no request.
BackendCapabilities playlistListServer(bool editing = true)
{
    auto capabilities = BackendCapabilities::remoteOutputs | BackendCapabilities::favorites
                        | BackendCapabilities::playlists | BackendCapabilities::search;
    return editing ? capabilities | BackendCapabilities::playlistEditing : capabilities;
}

// Every playlist right at once; it is the helper's default and the set that enables each of
// Rename, Delete and reordering on a row.
const PlaylistEditing playlistListAllRights =
    PlaylistEditing::rename | PlaylistEditing::delete_ | PlaylistEditing::addRemove | PlaylistEditing::reorder;

// Builds one playlist whose raw string doubles as its MediaID value and its library ID. A missing
// `count` leaves trackCount empty, so the row shows no trailing text.
LibraryPlaylist playlistListPlaylist(const QString& raw, const QString& name, PlaylistSource source,
                                     PlaylistEditing editing = playlistListAllRights,
                                     std::optional<qint64> count = std::nullopt, bool dynamic = false)
{
    LibraryPlaylist playlist;
    playlist.id = MediaID(MediaKind::playlist, raw);
    playlist.name = name;
    playlist.source = std::move(source);
    playlist.editing = editing;
    // Editable follows the addRemove right alone: "Mix" (rename and addRemove) counts as editable
    // though it cannot be deleted, while an empty rights set gives a read-only playlist.
    playlist.isEditable = editing.contains(PlaylistEditing::addRemove);
    playlist.trackCount = count;
    playlist.isDynamic = dynamic;
    // The library ID is what export needs; the export test clears it on "Road Trip" to see "Export
    // as M3U8…" disabled.
    playlist.libraryID = raw;
    return playlist;
}

// The list over a connected browser model with the playlists loaded.
struct PlaylistListHarness {
    // The fake's playlists are set before the browser model is created and told it appeared, so
    // whatever it fetches already sees them. Each settleViews lets queued work finish before the
    // next step, and the view is built only once the section is playlists.
    explicit PlaylistListHarness(QList<LibraryPlaylist> playlists,
                                 BackendCapabilities capabilities = playlistListServer())
        : f(QVariantMap(), capabilities)
    {
        f.musicAssistant->library.playlists = std::move(playlists);
        browser = f.useBrowserModel();
        browser->appeared();
        settleViews();
        browser->setSection(LibrarySection::playlists);
        settleViews();
        // setCentralWidget hands the view to `host`, so `view` is a borrowed pointer that dies
        // with the window.
        view = new PlaylistListView(*f.model, browser);
        host.setCentralWidget(view);
        host.resize(500, 900);
        host.show();
        settleViews();
    }
    // Members are destroyed in reverse order: `host` (and the view it owns) goes before `browser`
    // and `f`. Closing and settling first lets the window's pending work run while the models
    // still exist.
    ~PlaylistListHarness()
    {
        host.close();
        settleViews();
    }
    Tavlen::LibraryListView& list() const { return view->list(); }
    Tavlen::PagedListAdapter& adapter() const { return view->pagedList().adapter(); }
    // Reads the display text of every shown row, headers included, so a position in this list is
    // the adapter row number that rowOf and center use.
    QStringList titles() const
    {
        QStringList titles;
        for (int row = 0; row < adapter().rowsShown(); ++row)
            titles << adapter().index(row, 0).data().toString();
        return titles;
    }
    // Gives -1 for a title that is not shown; adapter().index(-1, 0) is then an invalid index.
    int rowOf(const QString& title) const { return int(titles().indexOf(title)); }
    // Clicks, drags and drops all aim at the middle of the row's visual rectangle in viewport
    // coordinates.
    QPoint center(int row) const { return list().visualRect(adapter().index(row, 0)).center(); }
    // Drops `data` (taken) on a row; answers whether the drop was taken.
    bool dropOn(QMimeData* data, int row) const
    {
        // Owns the payload until both events have been dispatched, so the events' pointer to it
        // stays valid throughout.
        std::unique_ptr<QMimeData> owned(data);
        // The enter makes the list the drag's target, as a real drag does.
        QDragEnterEvent enter(center(row), Qt::CopyAction, owned.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(list().viewport(), &enter);
        // The answer is the drop event's accepted flag, read after settling; a refused drop leaves
        // it false.
        QDropEvent event(QPointF(center(row)), Qt::CopyAction, owned.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(list().viewport(), &event);
        settleViews();
        return event.isAccepted();
    }
    LibraryBrowser::PlaylistsModel& playlists() const { return *browser->playlistsModel(); }

    // Fixture with the player model, the Music Assistant fake and the file panels; `browser`
    // shares its browser model.
    PlayerModelFixture f;
    std::shared_ptr<LibraryBrowserModel> browser;
    QMainWindow host;
    PlaylistListView* view = nullptr;
};

// Own, built-in and two providers, one of them read-only.
QList<LibraryPlaylist> playlistListMixed()
{
    // Indices into this list are used below: 0 is "Discover Weekly" (Spotify, all rights), 1 "Road
    // Trip" (own, deletable), 5 "Mix" (own, rename and addRemove only). "Recently Added" is
    // dynamic, "Focus" has no track count and "Mix" has a count of zero.
    return {
        playlistListPlaylist("1", "Discover Weekly", PlaylistSource::provider("Spotify"), playlistListAllRights, 30),
        playlistListPlaylist("2", "Road Trip", PlaylistSource::user(), playlistListAllRights, 12),
        playlistListPlaylist("3", "Recently Added", PlaylistSource::builtIn(), PlaylistEditing(), 5, true),
        playlistListPlaylist("4", "Chill", PlaylistSource::provider("Tidal"), PlaylistEditing(), 8),
        playlistListPlaylist("5", "Focus", PlaylistSource::provider("Tidal"), PlaylistEditing()),
        playlistListPlaylist("6", "Mix", PlaylistSource::user(), PlaylistEditing::rename | PlaylistEditing::addRemove, 0),
    };
}

} // namespace

// Rows ------------------------------------------------------------------------------------------------

TEST(PlaylistListViewTest, GroupsUnderHeadersInOrderWithCountsAndLocks)
{
    // Fatal mode aborts at the first inconsistency the adapter reports, including during the
    // insert at the end.
    PlaylistListHarness h(playlistListMixed());
    QAbstractItemModelTester tester(&h.adapter(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(h.view->objectName(), QStringLiteral("library.playlists"));
    // Own playlists come first, then built-in, then one group per provider. Inside a group the
    // input order holds, so "Road Trip" (id 2) comes before "Mix" (id 6). The Tidal header carries
    // the read-only suffix because neither Tidal playlist has any right.
    EXPECT_EQ(h.titles(), (QStringList{"MY PLAYLISTS", "Road Trip", "Mix", "BUILT-IN", "Recently Added", "SPOTIFY",
                                       "Discover Weekly", "TIDAL \u00B7 READ-ONLY", "Chill", "Focus"}));
    struct Row {
        const char* title;
        bool header;
        QVariant trailing;
        bool readOnly;
    };
    // Trailing text is the track count ("12", and "0" is still shown), the infinity sign for a
    // dynamic playlist even though its count is 5, and nothing for "Focus" with no count or for
    // headers. The read-only mark sits on the Tidal header, not on its "Focus" row.
    const Row rows[] = {
        {"MY PLAYLISTS", true, {}, false},
        {"Road Trip", false, QStringLiteral("12"), false},
        {"Mix", false, QStringLiteral("0"), false},
        {"Recently Added", false, QStringLiteral("\u221E"), false},
        {"SPOTIFY", true, {}, false},
        {"TIDAL \u00B7 READ-ONLY", true, {}, true},
        {"Focus", false, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        const QModelIndex index = h.adapter().index(h.rowOf(QString::fromUtf8(row.title)), 0);
        EXPECT_EQ(index.data(LibraryRowDelegate::IsHeaderRole).toBool(), row.header);
        EXPECT_EQ(index.data(LibraryRowDelegate::TrailingRole), row.trailing);
        EXPECT_EQ(index.data(Tavlen::PlaylistRowDelegate::IsReadOnlyRole).toBool(), row.readOnly);
        // Playlist rows are indented by rowIndent under their header; headers stay at indent 0 and
        // cannot be selected.
        EXPECT_EQ(index.data(LibraryRowDelegate::IndentRole).toInt(), row.header ? 0 : PlaylistListView::rowIndent);
        EXPECT_EQ(bool(index.flags() & Qt::ItemIsSelectable), !row.header);
        if (row.readOnly) {
            EXPECT_EQ(index.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Read-only"));
        }
    }
    // A header pages by the last playlist of its group.
    EXPECT_EQ(h.adapter().pagingID(h.rowOf(QStringLiteral("TIDAL \u00B7 READ-ONLY"))).rawValue, QStringLiteral("5"));

    // A new playlist at the top of the list joins its group.
    h.browser->playlists()->insert(playlistListPlaylist("7", "Gym", PlaylistSource::user()), 0);
    settleViews();
    // Inserted at position 0 of the browser's playlists, "Gym" lands at the top of the own group,
    // ahead of "Road Trip", and the header stays above it.
    EXPECT_EQ(h.titles().mid(0, 4), (QStringList{"MY PLAYLISTS", "Gym", "Road Trip", "Mix"}));
}

TEST(PlaylistListViewTest, AClickSelectsAPlaylistAndAHeaderKeepsTheSelection)
{
    PlaylistListHarness h(playlistListMixed());
    const int roadTrip = h.rowOf(QStringLiteral("Road Trip"));
    // A click on a playlist row selects that playlist in the browser model and shows it as the
    // list's selected row.
    QTest::mouseClick(h.list().viewport(), Qt::LeftButton, {}, h.center(roadTrip));
    settleViews();
    ASSERT_TRUE(h.browser->selectedPlaylist().has_value());
    EXPECT_EQ(h.browser->selectedPlaylist()->name, QStringLiteral("Road Trip"));
    EXPECT_EQ(h.list().shownSelectedRow(), std::optional<int>(roadTrip));

    // A click on the "BUILT-IN" header leaves both the browser selection and the single selected
    // row on "Road Trip".
    QTest::mouseClick(h.list().viewport(), Qt::LeftButton, {}, h.center(h.rowOf(QStringLiteral("BUILT-IN"))));
    settleViews();
    EXPECT_EQ(h.browser->selectedPlaylist()->name, QStringLiteral("Road Trip"));
    EXPECT_EQ(h.list().selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(h.list().selectionModel()->selectedRows().first().row(), roadTrip);
}

// The keys never rest on a group header: the focus lands on the first playlist, the arrows, Home
// and End step over headers with the selection, and Return opens the focused playlist.
TEST(PlaylistListViewTest, TheKeysStepOverHeadersWithTheSelection)
{
    PlaylistListHarness h(playlistListMixed());
    QList<int> opened;
    // Records each row the list reports as opened, so the Return key's effect can be checked at
    // the end.
    QObject::connect(&h.list(), &Tavlen::LibraryListView::opened, &h.list(), [&](int row) { opened << row; });
    // The host is made the active window so the list can really hold focus; without it hasFocus
    // would fail.
    QApplication::setActiveWindow(&h.host);
    h.list().setFocus(Qt::TabFocusReason);
    settleViews();
    ASSERT_TRUE(h.list().hasFocus());
    // Row 0 is the "MY PLAYLISTS" header, so gaining focus puts the current index on the first
    // playlist below it.
    EXPECT_EQ(h.list().currentIndex().row(), h.rowOf(QStringLiteral("Road Trip")));
    // Each step names the playlist that must be current and selected afterwards. "Up at the top"
    // stays on "Road Trip" because the only row above it is a header. Down from "Recently Added"
    // skips "SPOTIFY".
    const struct {
        const char* id;
        Qt::Key key;
        const char* focused;
    } steps[] = {
        {"Down", Qt::Key_Down, "Mix"},
        {"Down past BUILT-IN", Qt::Key_Down, "Recently Added"},
        {"Down past SPOTIFY", Qt::Key_Down, "Discover Weekly"},
        {"Up past SPOTIFY", Qt::Key_Up, "Recently Added"},
        {"End", Qt::Key_End, "Focus"},
        {"Home past MY PLAYLISTS", Qt::Key_Home, "Road Trip"},
        {"Up at the top", Qt::Key_Up, "Road Trip"},
    };
    for (const auto& step : steps) {
        QTest::keyClick(&h.list(), step.key);
        settleViews();
        const QString focused = QString::fromUtf8(step.focused);
        // The current row and the browser model's selection must move together on each key.
        EXPECT_EQ(h.list().currentIndex().row(), h.rowOf(focused)) << step.id;
        ASSERT_TRUE(h.browser->selectedPlaylist().has_value()) << step.id;
        EXPECT_EQ(h.browser->selectedPlaylist()->name, focused) << step.id;
    }
    // Return reports the current row, "Road Trip" after Home, through the opened signal exactly
    // once.
    QTest::keyClick(&h.list(), Qt::Key_Return);
    settleViews();
    EXPECT_EQ(opened, QList<int>{h.rowOf(QStringLiteral("Road Trip"))});
}

TEST(PlaylistListViewTest, NoPlaylistsSaysSo)
{
    // With no playlists the view shows the placeholder named "library.list.empty" instead of rows.
    PlaylistListHarness h({});
    auto* empty = h.view->findChild<Tavlen::PlaceholderView*>(QStringLiteral("library.list.empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->title(), QStringLiteral("No playlists"));
}

TEST(PlaylistListViewTest, PlaylistRowsTakeDropsHeadersAndReadOnlyRowsRefuseThem)
{
    PlaylistListHarness h(playlistListMixed());
    const MediaID track(MediaKind::track, QStringLiteral("t1"));
    // The album-row payload dropped on "Road Trip" becomes one add call on the fake, with the
    // playlist and track in their "kind:value" description form.
    EXPECT_TRUE(h.dropOn(Tavlen::AlbumRow::payload(track), h.rowOf(QStringLiteral("Road Trip"))));
    ASSERT_EQ(h.f.musicAssistant->callsOf(ListOp::add).size(), 1);
    EXPECT_EQ(h.f.musicAssistant->callsOf(ListOp::add).first().arguments, (QStringList{"playlist:2", "track:t1"}));

    // A drop on a header and on "Chill", which has no rights, is refused, so the add count stays
    // at 1.
    EXPECT_FALSE(h.dropOn(Tavlen::AlbumRow::payload(track), h.rowOf(QStringLiteral("MY PLAYLISTS"))));
    EXPECT_FALSE(h.dropOn(Tavlen::AlbumRow::payload(track), h.rowOf(QStringLiteral("Chill"))));
    EXPECT_EQ(h.f.musicAssistant->callCount(ListOp::add), 1);

    // A drag over a header may not drop there.
    auto data = std::unique_ptr<QMimeData>(Tavlen::AlbumRow::payload(track));
    // The enter over row 0 makes the list the drag target first; the move over the "SPOTIFY"
    // header must then be rejected.
    QDragEnterEvent enter(h.center(0), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(h.list().viewport(), &enter);
    QDragMoveEvent over(h.center(h.rowOf(QStringLiteral("SPOTIFY"))), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(h.list().viewport(), &over);
    EXPECT_FALSE(over.isAccepted());
}

// Menu ------------------------------------------------------------------------------------------------

TEST(PlaylistListViewTest, MenuEntriesInOrderWithTheirRightsAndRefusals)
{
    {
        // Its own block, so this harness and its window are gone before the next one is built.
        // Without playlistEditing only "Favorite" is left.
        PlaylistListHarness without(playlistListMixed(), playlistListServer(false));
        EXPECT_EQ(MenuEntry::titles(without.view->menu(without.rowOf(QStringLiteral("Road Trip")))),
                  (QStringList{"Favorite"}));
    }
    PlaylistListHarness h(playlistListMixed());
    // A header offers no menu at all.
    EXPECT_TRUE(h.view->menu(h.rowOf(QStringLiteral("MY PLAYLISTS"))).isEmpty());
    const auto menu = h.view->menu(h.rowOf(QStringLiteral("Road Trip")));
    // "-" entries are separators splitting the create, edit and file groups.
    EXPECT_EQ(MenuEntry::titles(menu), (QStringList{"Favorite", "New Playlist…", "-", "Rename…", "Delete…", "-",
                                                    "Export as M3U8…", "Import Playlist…"}));
    EXPECT_EQ(MenuEntry::find(menu, QStringLiteral("Rename…"))->identifier, QStringLiteral("library.playlist.rename"));
    // An allowed entry carries no tooltip; refusals are shown as tooltips only.
    EXPECT_TRUE(MenuEntry::find(menu, QStringLiteral("Rename…"))->tooltip.isEmpty());

    // Built-in: the refusal as tooltip, each entry enabled by the playlist's rights only.
    const auto builtIn = h.view->menu(h.rowOf(QStringLiteral("Recently Added")));
    // "Recently Added" has no rights, so both entries are disabled and explain why with the
    // built-in text.
    for (const char* title : {"Rename…", "Delete…"}) {
        const auto entry = MenuEntry::find(builtIn, QString::fromUtf8(title));
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->tooltip, QStringLiteral("Built-in playlists can't be renamed or deleted.")) << title;
        EXPECT_FALSE(entry->enabled) << title;
    }
    // "Mix" may be renamed but not deleted.
    const auto mix = h.view->menu(h.rowOf(QStringLiteral("Mix")));
    // "Mix" holds rename but not delete_, so only Rename is enabled.
    EXPECT_TRUE(MenuEntry::find(mix, QStringLiteral("Rename…"))->enabled);
    EXPECT_FALSE(MenuEntry::find(mix, QStringLiteral("Delete…"))->enabled);

    // New, rename and delete leave their requests in the playlists model.
    MenuEntry::find(menu, QStringLiteral("New Playlist…"))->trigger();
    // The menu only records a request in the playlists model: "create" for a new playlist and
    // "rename:" plus the raw id for a rename.
    ASSERT_TRUE(h.playlists().nameSheet().has_value());
    EXPECT_EQ(h.playlists().nameSheet()->id(), QStringLiteral("create"));
    MenuEntry::find(menu, QStringLiteral("Rename…"))->trigger();
    EXPECT_EQ(h.playlists().nameSheet()->id(), QStringLiteral("rename:2"));
    // The name sheet is cleared so no request outlives the harness.
    h.playlists().setNameSheet(std::nullopt);
}

TEST(PlaylistListViewTest, DeleteAsksForTheRowsPlaylistAndARightLostMeanwhileDoesNothing)
{
    PlaylistListHarness h(playlistListMixed());
    // "Discover Weekly", the Spotify playlist with every right; "Road Trip" is selected so the
    // menu's row differs from the selection.
    const auto spotify = playlistListMixed().at(0);
    h.browser->select(playlistListMixed().at(1));
    settleViews();
    // "Delete…" on another row than the selected one asks for that row.
    const auto menu = h.view->menu(h.rowOf(QStringLiteral("Discover Weekly")));
    // "Delete…" acts on the row the menu was opened for, not on the selected playlist.
    MenuEntry::find(menu, QStringLiteral("Delete…"))->trigger();
    ASSERT_TRUE(h.playlists().pendingDelete().has_value());
    EXPECT_EQ(h.playlists().pendingDelete()->id, spotify.id);
    h.playlists().setPendingDelete(std::nullopt);

    // The server refuses an edit of it after the menu opened: the entries do nothing.
    h.f.musicAssistant->fail(ListOp::renamePlaylist, MusicBackendError::forbidden(QStringLiteral("Not yours.")));
    // After the server answers forbidden to a rename, the playlists model no longer allows
    // deleting this playlist, which the assertion below relies on.
    TestSupport::runTask(h.playlists().rename(spotify, QStringLiteral("Mine")));
    settleViews();
    ASSERT_FALSE(h.playlists().canDelete(spotify));
    // This menu was built before the refusal. Its entries check the rights again when triggered,
    // so neither request is made now.
    MenuEntry::find(menu, QStringLiteral("Delete…"))->trigger();
    MenuEntry::find(menu, QStringLiteral("Rename…"))->trigger();
    EXPECT_FALSE(h.playlists().pendingDelete().has_value());
    EXPECT_FALSE(h.playlists().nameSheet().has_value());
    // The refusal shows in the message bar under the list, which belongs to it.
    ASSERT_TRUE(h.playlists().message().has_value());
    // The message bar belongs to the view and shows the playlists model's message unchanged.
    EXPECT_TRUE(h.view->messageBar().isVisibleTo(h.view));
    EXPECT_EQ(h.view->messageBar().message(), *h.playlists().message());
    // And on the menu opened now.
    const auto again = h.view->menu(h.rowOf(QStringLiteral("Discover Weekly")));
    // A menu built now shows the server's own text as the refusal and keeps Delete disabled.
    EXPECT_EQ(MenuEntry::find(again, QStringLiteral("Delete…"))->tooltip, QStringLiteral("Not yours."));
    EXPECT_FALSE(MenuEntry::find(again, QStringLiteral("Delete…"))->enabled);
}

TEST(PlaylistListViewTest, ExportNeedsALibraryIdAndImportAsksForAFile)
{
    auto playlists = playlistListMixed();
    // Only "Road Trip" loses its library ID, so its export is disabled while "Mix" keeps its ID
    // and can export.
    playlists[1].libraryID.reset();
    PlaylistListHarness h(playlists);
    const auto roadTrip = h.view->menu(h.rowOf(QStringLiteral("Road Trip")));
    EXPECT_FALSE(MenuEntry::find(roadTrip, QStringLiteral("Export as M3U8…"))->enabled);

    const auto mix = h.view->menu(h.rowOf(QStringLiteral("Mix")));
    ASSERT_TRUE(MenuEntry::find(mix, QStringLiteral("Export as M3U8…"))->enabled);
    MenuEntry::find(mix, QStringLiteral("Export as M3U8…"))->trigger();
    settleViews();
    // The Mix playlist's text is asked of the source.
    const auto exports = h.f.musicAssistant->callsOf(ListOp::exportPlaylist);
    ASSERT_EQ(exports.size(), 1);
    for (const auto& playlist : std::as_const(playlists)) {
        if (playlist.name == QStringLiteral("Mix")) {
            EXPECT_EQ(exports.first().arguments, QStringList{playlist.id.description()});
        }
    }
    // One save panel request follows; answering with nullopt cancels it so nothing is written.
    EXPECT_EQ(h.f.panels->saveRequests.size(), 1);
    h.f.panels->answer(std::nullopt);
    settleViews();

    // Import asks for a file through an open panel, cancelled here in the same way.
    MenuEntry::find(mix, QStringLiteral("Import Playlist…"))->trigger();
    settleViews();
    EXPECT_EQ(h.f.panels->openRequests.size(), 1);
    h.f.panels->answer(std::nullopt);
    settleViews();
}

// Delete key ------------------------------------------------------------------------------------------

TEST(PlaylistListViewTest, TheDeleteKeyAsksOnlyForASelectedDeletablePlaylist)
{
    // `selected` indexes playlistListMixed(): 5 is "Mix", which cannot be deleted, and 1 is "Road
    // Trip", which can.
    struct Case {
        const char* name;
        bool editing;
        std::optional<int> selected; // index into playlistListMixed()
        bool asks;
    };
    const Case cases[] = {
        {"nothing selected", true, std::nullopt, false},
        {"not deletable", true, 5, false},
        {"no capability", false, 1, false},
        {"deletable", true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness for each case keeps one case's selection and pending request out of the
        // next.
        PlaylistListHarness h(playlistListMixed(), playlistListServer(c.editing));
        if (c.selected)
            h.browser->select(playlistListMixed().at(*c.selected));
        settleViews();
        h.list().setFocus();
        // The check follows the key with no settleViews, so the delete request must be recorded
        // while the key is handled.
        QTest::keyClick(&h.list(), Qt::Key_Delete);
        EXPECT_EQ(h.playlists().pendingDelete().has_value(), c.asks);
        if (c.asks) {
            EXPECT_EQ(h.playlists().pendingDelete()->id, playlistListMixed().at(*c.selected).id);
        }
    }
}

// In the window ---------------------------------------------------------------------------------------

TEST(PlaylistListViewTest, TheWindowShowsTheListAndTheOpenPlaylistsEditorAndASourceSwitchClosesItsDialog)
{
    PlayerModelFixture f(QVariantMap(), playlistListServer());
    auto playlists = playlistListMixed();
    QList<LibraryTrack> tracks;
    // Twelve tracks "t1" to "t12" become the contents of "Road Trip" (index 1), so the editor's
    // row count can be checked.
    for (int n = 1; n <= 12; ++n) {
        LibraryTrack track;
        track.id = MediaID(MediaKind::track, QStringLiteral("t%1").arg(n));
        track.title = QStringLiteral("Song %1").arg(n);
        tracks << track;
    }
    f.musicAssistant->library.playlists = playlists;
    f.musicAssistant->library.playlistTracks.insert(playlists.at(1).id, tracks);
    settleViews();
    TavlenTestSupport::RealLibraryObjects library(f);
    QMainWindow host;
    auto* view = new Tavlen::LibraryWindowView(*f.model, *library.fallback, library.environment());
    host.setCentralWidget(view);
    host.resize(1100, 700);
    host.show();
    QApplication::setActiveWindow(&host);
    settleViews();
    // The list appears only after the section switch to playlists, found by the same object name
    // the list test checks.
    view->model()->setSection(LibrarySection::playlists);
    settleViews();
    auto* list = view->findChild<PlaylistListView*>(QStringLiteral("library.playlists"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());

    // Selecting "Road Trip" shows its track editor inside the track list, with one row per track.
    view->model()->select(playlists.at(1));
    settleViews();
    auto* trackList = view->findChild<Tavlen::TrackListView*>(QStringLiteral("library.tracks"));
    ASSERT_NE(trackList, nullptr);
    Tavlen::PlaylistTracksView& editor = trackList->playlistTracks();
    ASSERT_TRUE(editor.isVisible());
    ASSERT_EQ(editor.rows().rowCount(), 12);
    // Every track selected and Delete pressed opens the removal confirmation rather than removing
    // at once.
    editor.list().selectAll();
    editor.list().setFocus();
    QTest::keyClick(&editor.list(), Qt::Key_Delete);
    settleViews();
    QMessageBox* box = editor.removalConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());

    // Switching the source to "folder" while the confirmation is open must close it without
    // sending any removal.
    library.sources->select(QStringLiteral("folder"), false);
    settleViews();
    EXPECT_EQ(editor.removalConfirmation(), nullptr);
    EXPECT_EQ(f.musicAssistant->callCount(ListOp::remove), 0);
    // The window is closed and settled before the fixture and library objects it uses are
    // destroyed.
    host.close();
    settleViews();
}
