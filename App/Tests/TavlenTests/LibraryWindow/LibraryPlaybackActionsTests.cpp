// The library window's shared commands without widgets, over the player model with a real
// browser model on the Music Assistant fake: the track and album menus, the primary action, the
// favourite entry, the Add to Playlist submenu and drop rule, and the player model's add and
// create operations (with a source switch while an add is in flight).
#include "LibraryWindow/AddToPlaylistMenu.h"
#include "LibraryWindow/FavoriteMenuItem.h"
#include "LibraryWindow/LibraryPlaybackActions.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/PlaylistEditor.h"
#include "LibraryBrowser/PlaylistsModel.h"
#include "MusicBackendKit/MediaIDTransfer.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include <QMimeData>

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
using MusicBackendKitTestSupport::FakeMusicBackend;
using Tavlen::MenuEntry;
using Tavlen::LibraryPlaybackActions::ActedRow;
using Tavlen::LibraryPlaybackActions::TrackActions;
using TavlenTestSupport::PlayerModelFixture;
using Op = FakeMusicBackend::Operation;

namespace {

// Capabilities of a server offering remote outputs, favourites, playlists, playlist editing and
// search; tests that need a backend without favourites or without editing pass a narrower set to
// the harness instead.
BackendCapabilities playbackActionsServer()
{
    return BackendCapabilities::remoteOutputs | BackendCapabilities::favorites | BackendCapabilities::playlists
           | BackendCapabilities::playlistEditing | BackendCapabilities::search;
}

// The raw value is "t" followed by n, so n = 4 gives "t4", which the fake's play and add arguments
// show as "track:t4".
MediaID playbackActionsTrackID(int n)
{
    return MediaID(MediaKind::track, QStringLiteral("t%1").arg(n));
}

// favorite defaults to nullopt, an unknown state; the duplicated-id test passes true and false to
// build two rows with the same id but opposite flags.
LibraryTrack playbackActionsTrack(int n, std::optional<bool> favorite = std::nullopt)
{
    LibraryTrack track;
    track.id = playbackActionsTrackID(n);
    track.title = QStringLiteral("Track %1").arg(n);
    track.artistName = QStringLiteral("ABBA");
    track.isFavorite = favorite;
    return track;
}

// Numbering starts at 1, so the row at index i carries id t(i+1): index 2 holds t3. The case
// tables below rely on this offset when they turn acted indices into expected ids.
QList<LibraryTrack> playbackActionsTracks(int count)
{
    QList<LibraryTrack> tracks;
    for (int n = 1; n <= count; ++n)
        tracks << playbackActionsTrack(n);
    return tracks;
}

LibraryPlaylist playbackActionsPlaylist(const QString& id, const QString& name,
                                        PlaylistEditing editing = PlaylistEditing::addRemove)
{
    LibraryPlaylist playlist;
    playlist.id = MediaID(MediaKind::playlist, id);
    playlist.name = name;
    // Editability follows from the flags: the playlist counts as editable only when addRemove is
    // among them, so one with reorder alone or an empty PlaylistEditing() is read-only, which is
    // how "Read Only" and "Radio" are made.
    playlist.isEditable = editing.contains(PlaylistEditing::addRemove);
    playlist.editing = editing;
    return playlist;
}

// Keeps the order of indices as given, without sorting, and pairs each index with that row's id;
// ten rows and indices {4, 1} give (4, t5) then (1, t2). Each index must lie within rows.
QList<ActedRow> playbackActionsActed(const QList<LibraryTrack>& rows, const QList<int>& indices)
{
    QList<ActedRow> acted;
    for (const int index : indices)
        acted << ActedRow(index, rows.at(index).id);
    return acted;
}

// The player model with a connected real browser model over the Music Assistant fake.
struct PlaybackActionsHarness {
    // The fixture starts from an empty settings map and the given capabilities; the playlists are
    // put on the fake's library before the browser model is made, so the later playlist load finds
    // them.
    explicit PlaybackActionsHarness(BackendCapabilities capabilities = playbackActionsServer(),
                                    QList<LibraryPlaylist> playlists = {})
        : f(QVariantMap(), capabilities)
    {
        f.musicAssistant->library.playlists = std::move(playlists);
        // The model is told it appeared and pending work runs before playlists are loaded; the
        // second runPending lets that load finish, so the submenu and drop tests see the
        // playlists.
        browser = f.useBrowserModel();
        browser->appeared();
        TestSupport::runPending();
        browser->loadPlaylistsIfNeeded();
        TestSupport::runPending();
    }
    // The arguments of the plays sent, without the output.
    QList<QStringList> plays() const
    {
        // The first argument of each play call is the output and mid(1) drops it, so a recorded
        // call reads like {"replace=2", "track:t1", …} or {"append", …}.
        QList<QStringList> plays;
        for (const auto& call : f.musicAssistant->callsOf(Op::play))
            plays << call.arguments.mid(1);
        return plays;
    }
    // Returns nullopt when no entry has the title; callers that dereference the result expect the
    // title to be present.
    std::optional<MenuEntry> entry(const QList<MenuEntry>& menu, const char* title) const
    {
        return MenuEntry::find(menu, QString::fromUtf8(title));
    }

    // f owns the player model and the Music Assistant fake whose recorded calls the tests inspect.
    PlayerModelFixture f;
    // Held as shared_ptr so the source-switch test can drop it and watch its lifetime through a
    // weak_ptr.
    std::shared_ptr<LibraryBrowserModel> browser;
};

} // namespace

// Track menu -------------------------------------------------------------------------------------

TEST(LibraryPlaybackActionsTest, EmptySpaceOnAServerDisablesEverythingAndOffersNoEditing)
{
    PlaybackActionsHarness h;
    TrackActions actions;
    actions.rows = playbackActionsTracks(3);
    // Nothing is acted on and no editor is set, so the menu has no editing group; the favourite
    // entry over an empty map reads "Unfavorite", matching the "empty" case of the favourite test.
    const auto menu = Tavlen::LibraryPlaybackActions::trackMenu(*h.f.model, actions, {});
    EXPECT_EQ(MenuEntry::titles(menu),
              (QStringList{"Play", "Add to Queue", "-", "Add to Playlist", "Unfavorite"}));
    for (const MenuEntry& entry : menu) {
        // Separators are skipped because only actionable entries are expected to be disabled.
        if (entry.kind != MenuEntry::Kind::separator) {
            EXPECT_FALSE(entry.enabled) << entry.title.toStdString();
        }
    }
}

// Play on a single row inside an album plays the whole list from that row, while several rows, or
// a row outside an album, play only the acted ids with replace=0.
TEST(LibraryPlaybackActionsTest, PlayAndQueueBuildTheRequestsOfTheActedRows)
{
    struct Case {
        const char* name;
        bool inAlbum;
        QList<int> acted;
        bool append;
        QStringList expected;
    };
    // Worked cases: acted {2} in an album is t3, so replace=2 with all ten ids; acted {4, 1} plays
    // t2 then t5, in list order, not acted order; queueing {6, 0, 3} appends t1, t4, t7.
    const QList<Case> cases{
        {"one of an album plays all from it", true, {2}, false,
         {"replace=2", "track:t1", "track:t2", "track:t3", "track:t4", "track:t5", "track:t6", "track:t7", "track:t8",
          "track:t9", "track:t10"}},
        {"two of an album play alone", true, {4, 1}, false, {"replace=0", "track:t2", "track:t5"}},
        {"one outside an album plays alone", false, {3}, false, {"replace=0", "track:t4"}},
        {"queue appends in list order", false, {6, 0, 3}, true, {"append", "track:t1", "track:t4", "track:t7"}},
    };
    for (const Case& c : cases) {
        // A fresh harness per case keeps plays() counting only this case's calls.
        PlaybackActionsHarness h;
        TrackActions actions;
        actions.rows = playbackActionsTracks(10);
        if (c.inAlbum)
            actions.album = MediaID(MediaKind::album, QStringLiteral("a1"));
        const auto acted = playbackActionsActed(actions.rows, c.acted);
        const auto menu = Tavlen::LibraryPlaybackActions::trackMenu(*h.f.model, actions, acted);
        // The entry is chosen by title: "Add to Queue" for the append case, "Play" otherwise.
        h.entry(menu, c.append ? "Add to Queue" : "Play")->trigger();
        TestSupport::runPending();
        ASSERT_EQ(h.plays().size(), 1) << c.name;
        EXPECT_EQ(h.plays().first(), c.expected) << c.name;
        if (!c.append) {
            // The primary action does what Play does.
            Tavlen::LibraryPlaybackActions::play(*h.f.model, actions, acted);
            TestSupport::runPending();
            ASSERT_EQ(h.plays().size(), 2) << c.name;
            EXPECT_EQ(h.plays().last(), c.expected) << c.name;
        }
    }
}

TEST(LibraryPlaybackActionsTest, ThePrimaryActionOnNothingPlaysNothing)
{
    PlaybackActionsHarness h;
    TrackActions actions;
    actions.rows = playbackActionsTracks(3);
    // With no acted rows the primary action sends no play request at all.
    Tavlen::LibraryPlaybackActions::play(*h.f.model, actions, {});
    TestSupport::runPending();
    EXPECT_TRUE(h.plays().isEmpty());
}

// The editing group depends on the open playlist's flags and on how many rows are acted on, and
// Move Up or Move Down is disabled at the list edges.
TEST(LibraryPlaybackActionsTest, EditorGroupsFollowTheOpenPlaylistsEditingAndTheActedRows)
{
    struct Case {
        const char* name;
        PlaylistEditing editing;
        QList<int> acted;
        QStringList titles;     // after the favourite entry
        bool moveUpEnabled = false;
        bool moveDownEnabled = false;
    };
    const auto both = PlaylistEditing::addRemove | PlaylistEditing::reorder;
    // Five rows, so index 0 cannot move up and index 4 cannot move down; two rows get Remove
    // without moves; reorder alone yields no group, not even its separator.
    const QList<Case> cases{
        {"add and remove only", PlaylistEditing::addRemove, {1}, {"-", "Remove from Playlist"}},
        {"first row", both, {0}, {"-", "Remove from Playlist", "Move Up", "Move Down"}, false, true},
        {"last row", both, {4}, {"-", "Remove from Playlist", "Move Up", "Move Down"}, true, false},
        {"two rows", both, {1, 2}, {"-", "Remove from Playlist"}},
        {"reorder alone", PlaylistEditing::reorder, {1}, {}},
    };
    for (const Case& c : cases) {
        PlaybackActionsHarness h;
        const auto playlist = playbackActionsPlaylist(QStringLiteral("p1"), QStringLiteral("Mix"), c.editing);
        TrackActions actions;
        actions.rows = playbackActionsTracks(5);
        // The editor comes from the browser model and is opened on the playlist with the same rows
        // the menu is built from.
        actions.editor = h.browser->playlistEditor();
        actions.editor->open(playlist, actions.rows);
        const auto menu = Tavlen::LibraryPlaybackActions::trackMenu(*h.f.model, actions,
                                                                    playbackActionsActed(actions.rows, c.acted));
        // The first five entries are Play, Add to Queue, separator, Add to Playlist and the
        // favourite entry, so mid(5) leaves only the editing group.
        EXPECT_EQ(MenuEntry::titles(menu).mid(5), c.titles) << c.name;
        if (c.titles.contains(QStringLiteral("Move Up"))) {
            EXPECT_EQ(h.entry(menu, "Move Up")->enabled, c.moveUpEnabled) << c.name;
            EXPECT_EQ(h.entry(menu, "Move Down")->enabled, c.moveDownEnabled) << c.name;
        }
    }
}

// Remove is handed to the caller's callback rather than sent to the backend, and a move is tied to
// the row index while still checking that the row holds the acted id.
TEST(LibraryPlaybackActionsTest, RemoveGoesToTheGivenActionWithTheRowsAndMovesActOnTheRowNotTheID)
{
    PlaybackActionsHarness h;
    const auto playlist = playbackActionsPlaylist(QStringLiteral("p1"), QStringLiteral("Mix"),
                                                  PlaylistEditing::addRemove | PlaylistEditing::reorder);
    TrackActions actions;
    // Track X at rows 1 and 4.
    actions.rows = {playbackActionsTrack(1), playbackActionsTrack(9), playbackActionsTrack(2), playbackActionsTrack(3),
                    playbackActionsTrack(9), playbackActionsTrack(4)};
    actions.editor = h.browser->playlistEditor();
    actions.editor->open(playlist, actions.rows);
    QList<ActedRow> removed;
    // The lambda captures removed by reference; removed outlives every trigger in this test.
    actions.remove = [&removed](const QList<ActedRow>& rows) { removed = rows; };

    const auto acted = playbackActionsActed(actions.rows, {4});
    auto menu = Tavlen::LibraryPlaybackActions::trackMenu(*h.f.model, actions, acted);
    h.entry(menu, "Remove from Playlist")->trigger();
    // The callback receives exactly the acted rows, and the backend sees no remove call.
    EXPECT_EQ(removed, acted);
    EXPECT_EQ(h.f.musicAssistant->callCount(Op::remove), 0);

    // Moving row 4 up swaps it with row 3: t1 t9 t2 t3 t9 t4 becomes t1 t9 t2 t9 t3 t4.
    h.entry(menu, "Move Up")->trigger();
    TestSupport::runPending();
    QStringList order;
    for (const auto& track : actions.editor->rows())
        order << track.id.rawValue;
    EXPECT_EQ(order, (QStringList{"t1", "t9", "t2", "t9", "t3", "t4"}));

    // The row no longer holds that id: choosing the stale entry does nothing.
    h.entry(menu, "Move Up")->trigger();
    TestSupport::runPending();
    QStringList after;
    for (const auto& track : actions.editor->rows())
        after << track.id.rawValue;
    EXPECT_EQ(after, order);
}

// Album menu -------------------------------------------------------------------------------------

TEST(LibraryPlaybackActionsTest, AlbumMenuPlaysQueuesAndOffersTheOneID)
{
    // One editable playlist is loaded, so the Add to Playlist submenu holds a Mix entry for the
    // lookup below.
    PlaybackActionsHarness h(playbackActionsServer(), {playbackActionsPlaylist(QStringLiteral("p1"), QStringLiteral("Mix"))});
    const MediaID album(MediaKind::album, QStringLiteral("a1"));
    const auto menu = Tavlen::LibraryPlaybackActions::albumMenu(*h.f.model, album, true);
    EXPECT_EQ(MenuEntry::titles(menu), (QStringList{"Play", "Add to Queue", "-", "Add to Playlist", "Unfavorite"}));
    // Unlike the empty-selection track menu, every album entry is enabled because the album id is
    // always a target.
    for (const MenuEntry& entry : menu)
        EXPECT_TRUE(entry.enabled);
    h.entry(menu, "Play")->trigger();
    h.entry(menu, "Add to Queue")->trigger();
    TestSupport::runPending();
    // Play replaces with the album id at position 0, while queueing appends it.
    EXPECT_EQ(h.plays(), (QList<QStringList>{{"replace=0", "album:a1"}, {"append", "album:a1"}}));
    // The lookup reaches the Mix entry inside the Add to Playlist submenu, and triggering it sends
    // a single add carrying album:a1.
    h.entry(menu, "Mix")->trigger();
    TestSupport::runPending();
    ASSERT_EQ(h.f.musicAssistant->callCount(Op::add), 1);
    EXPECT_TRUE(h.f.musicAssistant->callsOf(Op::add).first().arguments.contains(QStringLiteral("album:a1")));
}

// Favourite entry -----------------------------------------------------------------------------------

TEST(LibraryPlaybackActionsTest, FavoriteEntryTitleTargetAndCapability)
{
    // The title is "Unfavorite" only when every item is a favourite; any item that is not,
    // including an unknown nullopt, turns it into "Favorite", and triggering sets that one value
    // on all items.
    struct Case {
        const char* name;
        QHash<MediaID, std::optional<bool>> items;
        const char* title;
        bool enabled;
        QStringList calls;
    };
    // An empty map still yields an entry, titled "Unfavorite" but disabled, and triggering it
    // sends no calls.
    const QList<Case> cases{
        {"only favourites", {{playbackActionsTrackID(1), true}, {playbackActionsTrackID(2), true}}, "Unfavorite", true,
         {"track:t1 false", "track:t2 false"}},
        {"one non-favourite", {{playbackActionsTrackID(1), true}, {playbackActionsTrackID(2), std::nullopt}},
         "Favorite", true, {"track:t1 true", "track:t2 true"}},
        {"empty", {}, "Unfavorite", false, {}},
    };
    for (const Case& c : cases) {
        PlaybackActionsHarness h;
        const auto entry = Tavlen::FavoriteMenuItem::entry(*h.f.model, c.items);
        ASSERT_TRUE(entry) << c.name;
        EXPECT_EQ(entry->title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(entry->enabled, c.enabled) << c.name;
        entry->trigger();
        TestSupport::runPending();
        QStringList calls = h.f.favoriteCalls();
        // Sorted because the items come from a QHash, whose iteration order, and so the call
        // order, is not fixed.
        calls.sort();
        EXPECT_EQ(calls, c.calls) << c.name;
    }
    // Without the favourites capability there is no entry at all, and the track menu carries
    // neither title.
    PlaybackActionsHarness without(BackendCapabilities::remoteOutputs | BackendCapabilities::playlistEditing);
    EXPECT_FALSE(Tavlen::FavoriteMenuItem::entry(*without.f.model, {{playbackActionsTrackID(1), true}}));
    TrackActions actions;
    actions.rows = playbackActionsTracks(2);
    const auto menu = Tavlen::LibraryPlaybackActions::trackMenu(*without.f.model, actions,
                                                                playbackActionsActed(actions.rows, {0}));
    EXPECT_FALSE(MenuEntry::titles(menu).contains(QStringLiteral("Favorite")));
    EXPECT_FALSE(MenuEntry::titles(menu).contains(QStringLiteral("Unfavorite")));
}

// The two rows share id t1 and the acted row is the non-favourite one, yet the menu says
// "Unfavorite" because the state is read from the first row with that id.
TEST(LibraryPlaybackActionsTest, TheFavoriteMapTakesTheFirstRowOfADuplicatedID)
{
    PlaybackActionsHarness h;
    TrackActions actions;
    actions.rows = {playbackActionsTrack(1, true), playbackActionsTrack(1, false)};
    const auto menu = Tavlen::LibraryPlaybackActions::trackMenu(*h.f.model, actions,
                                                                playbackActionsActed(actions.rows, {1}));
    EXPECT_TRUE(h.entry(menu, "Unfavorite"));
}

// Add to Playlist -----------------------------------------------------------------------------------

TEST(LibraryPlaybackActionsTest, AddToPlaylistOrdersRecentTargetsThenNamesAndEndsWithNewPlaylist)
{
    // Seven playlists, one read-only; "Mix 10" is listed before "Mix 9" so the expected order
    // below shows names sorted by number, not by plain text.
    PlaybackActionsHarness h(playbackActionsServer(), {playbackActionsPlaylist(QStringLiteral("a"), QStringLiteral("A")),
                                  playbackActionsPlaylist(QStringLiteral("b"), QStringLiteral("B")),
                                  playbackActionsPlaylist(QStringLiteral("c"), QStringLiteral("C")),
                                  playbackActionsPlaylist(QStringLiteral("d"), QStringLiteral("D")),
                                  playbackActionsPlaylist(QStringLiteral("m10"), QStringLiteral("Mix 10")),
                                  playbackActionsPlaylist(QStringLiteral("m9"), QStringLiteral("Mix 9")),
                                  playbackActionsPlaylist(QStringLiteral("ro"), QStringLiteral("Read Only"),
                                                          PlaylistEditing())});
    const QList<MediaID> items{playbackActionsTrackID(1)};
    // Each add makes its playlist a recent target, and the entry is rebuilt each pass so it
    // reflects the previous add.
    for (const char* name : {"A", "B", "C", "D"}) {
        const auto entry = Tavlen::AddToPlaylistMenu::entry(*h.f.model, items);
        MenuEntry::find(entry->submenu, QString::fromUtf8(name))->trigger();
        TestSupport::runPending();
    }
    const auto entry = Tavlen::AddToPlaylistMenu::entry(*h.f.model, items);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->enabled);
    // Most recent first gives D C B A, then the rest by name with Mix 9 before Mix 10; Read Only
    // is left out as not editable; a separator and "New Playlist…" close the list.
    EXPECT_EQ(MenuEntry::titles(entry->submenu),
              (QStringList{"D", "C", "B", "A", "Mix 9", "Mix 10", "-", "New Playlist…"}));

    // The open playlist of the playlists section is left out; in favourites it is offered.
    const auto mix9 = h.f.musicAssistant->library.playlists.at(5);
    // In the playlists section the selected playlist is the open one, and it is withheld as a
    // target.
    h.browser->setSection(LibrarySection::playlists);
    h.browser->select(mix9);
    EXPECT_FALSE(MenuEntry::titles(Tavlen::AddToPlaylistMenu::entry(*h.f.model, items)->submenu)
                     .contains(QStringLiteral("Mix 9")));
    // In favourites the same selected playlist is offered again.
    h.browser->setSection(LibrarySection::favorites);
    h.browser->setSelectedPlaylist(mix9);
    EXPECT_TRUE(MenuEntry::titles(Tavlen::AddToPlaylistMenu::entry(*h.f.model, items)->submenu)
                    .contains(QStringLiteral("Mix 9")));

    // With nothing to add, the entry exists but is disabled.
    EXPECT_FALSE(Tavlen::AddToPlaylistMenu::entry(*h.f.model, {})->enabled);
}

TEST(LibraryPlaybackActionsTest, AddToPlaylistWithNothingEligibleOrWithoutEditing)
{
    PlaybackActionsHarness none;
    // No playlists are loaded, so the submenu holds only "New Playlist…", without a separator.
    EXPECT_EQ(MenuEntry::titles(Tavlen::AddToPlaylistMenu::entry(*none.f.model, {playbackActionsTrackID(1)})->submenu),
              (QStringList{"New Playlist…"}));
    const QList<MediaID> items{playbackActionsTrackID(1), playbackActionsTrackID(2)};
    // Triggering "New Playlist…" opens the playlists model's name sheet set to create a playlist
    // from exactly these items.
    Tavlen::AddToPlaylistMenu::entry(*none.f.model, items)->submenu.first().trigger();
    const auto sheet = none.browser->playlistsModel()->nameSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(*sheet, LibraryBrowser::PlaylistsModel::NameSheet::create(items));

    // Playlists without playlist editing give no Add to Playlist entry at all.
    PlaybackActionsHarness without(BackendCapabilities::remoteOutputs | BackendCapabilities::playlists);
    EXPECT_FALSE(Tavlen::AddToPlaylistMenu::entry(*without.f.model, items));
}

// A drop is accepted only when it carries albums or tracks for an editable playlist on a server
// with editing; artists are dropped from the add, while order and duplicates are kept.
TEST(LibraryPlaybackActionsTest, DropRuleKeepsAlbumsAndTracksInOrderAndRefusesTheRest)
{
    const auto mix = playbackActionsPlaylist(QStringLiteral("p1"), QStringLiteral("Mix"));
    const auto readOnly = playbackActionsPlaylist(QStringLiteral("p2"), QStringLiteral("Radio"), PlaylistEditing());
    const MediaID artist(MediaKind::artist, QStringLiteral("r1"));
    const MediaID album(MediaKind::album, QStringLiteral("a1"));
    struct Case {
        const char* name;
        // With json set the raw bytes go under the transfer mime type, which exercises the
        // malformed-payload paths; otherwise the ids are written through MediaIDTransfer.
        std::optional<QByteArray> json; // none: a payload of these ids
        QList<MediaID> ids;
        std::optional<LibraryPlaylist> playlist;
        bool editing;
        bool accepted;
        QStringList added;
    };
    // The first case keeps t1, t2, a1, t1 in drop order, dropping only the artist; every other
    // case is refused and sends no add.
    const QList<Case> cases{
        {"tracks and artists", std::nullopt,
         {playbackActionsTrackID(1), artist, playbackActionsTrackID(2), album, playbackActionsTrackID(1)}, mix, true,
         true, {"track:t1", "track:t2", "album:a1", "track:t1"}},
        {"only artists", std::nullopt, {artist}, mix, true, false, {}},
        {"read-only playlist", std::nullopt, {playbackActionsTrackID(1)}, readOnly, true, false, {}},
        {"no playlist", std::nullopt, {playbackActionsTrackID(1)}, std::nullopt, true, false, {}},
        {"no playlist editing", std::nullopt, {playbackActionsTrackID(1)}, mix, false, false, {}},
        {"malformed JSON", QByteArray("{\"ids\":[{\"kind\":"), {}, mix, true, false, {}},
        {"not a list", QByteArray("{\"ids\":{}}"), {}, mix, true, false, {}},
        {"unknown kind", QByteArray("{\"ids\":[{\"kind\":\"song\",\"rawValue\":\"1\"}]}"), {}, mix, true, false, {}},
    };
    for (const Case& c : cases) {
        // editing false builds the harness with remote outputs and playlists only, without
        // playlistEditing.
        PlaybackActionsHarness h(c.editing ? playbackActionsServer() : BackendCapabilities::remoteOutputs
                                                                          | BackendCapabilities::playlists,
                                 {mix, readOnly});
        QMimeData data;
        if (c.json)
            data.setData(MusicBackendKit::MediaIDTransfer::mimeType(), *c.json);
        else
            MusicBackendKit::MediaIDTransfer{c.ids}.writeTo(data);
        EXPECT_EQ(Tavlen::AddToPlaylistMenu::addsDroppedItems(data, c.playlist, *h.f.model), c.accepted) << c.name;
        TestSupport::runPending();
        if (c.added.isEmpty()) {
            EXPECT_EQ(h.f.musicAssistant->callCount(Op::add), 0) << c.name;
            continue;
        }
        ASSERT_EQ(h.f.musicAssistant->callCount(Op::add), 1) << c.name;
        const QStringList arguments = h.f.musicAssistant->callsOf(Op::add).first().arguments;
        QStringList ids;
        // Only the track: and album: arguments are kept, so the comparison ignores the add call's
        // other arguments.
        for (const QString& argument : arguments)
            if (argument.startsWith(QStringLiteral("track:")) || argument.startsWith(QStringLiteral("album:")))
                ids << argument;
        EXPECT_EQ(ids, c.added) << c.name;
    }
}

// The player model's add and create ------------------------------------------------------------

TEST(LibraryPlaybackActionsTest, AddingPostsTheConfirmationOrTheRefusal)
{
    // The confirmation counts albums and tracks separately: two albums and three tracks read
    // "Added 2 albums and 3 tracks to Mix", and one track reads "Added 1 track to Mix".
    const auto mix = playbackActionsPlaylist(QStringLiteral("p1"), QStringLiteral("Mix"));
    PlaybackActionsHarness h(playbackActionsServer(), {mix});
    const MediaID album1(MediaKind::album, QStringLiteral("a1"));
    const MediaID album2(MediaKind::album, QStringLiteral("a2"));
    h.f.model->addToPlaylist({album1, playbackActionsTrackID(1), album2, playbackActionsTrackID(2),
                              playbackActionsTrackID(3)},
                             mix);
    TestSupport::runPending();
    ASSERT_TRUE(h.f.model->notice());
    EXPECT_EQ(h.f.model->notice()->text, QStringLiteral("Added 2 albums and 3 tracks to Mix"));
    EXPECT_FALSE(h.f.model->notice()->detail);

    h.f.model->addToPlaylist({playbackActionsTrackID(1)}, mix);
    TestSupport::runPending();
    EXPECT_EQ(h.f.model->notice()->text, QStringLiteral("Added 1 track to Mix"));
    // Snapshot after two successful adds, to show the failing add below leaves the recent targets
    // untouched.
    const auto recent = h.browser->playlistsModel()->recentTargets();

    // The refusal is posted as the notice and is also the playlists model's message, with the same
    // text.
    h.f.musicAssistant->fail(Op::add, MusicBackendError::backend(QStringLiteral("No room")));
    h.f.model->addToPlaylist({playbackActionsTrackID(4)}, playbackActionsPlaylist(QStringLiteral("p9"), QStringLiteral("Other")));
    TestSupport::runPending();
    ASSERT_TRUE(h.browser->playlistsModel()->message());
    EXPECT_EQ(h.f.model->notice()->text, *h.browser->playlistsModel()->message());
    EXPECT_EQ(h.browser->playlistsModel()->recentTargets(), recent);
}

// A successful create posts the confirmation, selects the new playlist, sends one add for its
// items and puts it first among recent targets.
TEST(LibraryPlaybackActionsTest, CreatingAddsSelectsAndPostsOrPostsTheRefusal)
{
    PlaybackActionsHarness h;
    const QList<MediaID> tracks{playbackActionsTrackID(1), playbackActionsTrackID(2), playbackActionsTrackID(3)};
    h.f.model->createPlaylist(QStringLiteral("Road Trip"), tracks);
    TestSupport::runPending();
    ASSERT_TRUE(h.f.model->notice());
    EXPECT_EQ(h.f.model->notice()->text, QStringLiteral("Added 3 tracks to Road Trip"));
    ASSERT_TRUE(h.browser->selectedPlaylist());
    EXPECT_EQ(h.browser->selectedPlaylist()->name, QStringLiteral("Road Trip"));
    EXPECT_EQ(h.f.musicAssistant->callCount(Op::add), 1);
    ASSERT_FALSE(h.browser->playlistsModel()->recentTargets().isEmpty());
    EXPECT_EQ(h.browser->playlistsModel()->recentTargets().first(), h.browser->selectedPlaylist()->id);

    // A refused create posts the refusal in both places and never reaches the add step.
    PlaybackActionsHarness refused;
    refused.f.musicAssistant->fail(Op::createPlaylist, MusicBackendError::backend(QStringLiteral("Not allowed")));
    refused.f.model->createPlaylist(QStringLiteral("Road Trip"), tracks);
    TestSupport::runPending();
    ASSERT_TRUE(refused.f.model->notice());
    ASSERT_TRUE(refused.browser->playlistsModel()->message());
    EXPECT_EQ(refused.f.model->notice()->text, *refused.browser->playlistsModel()->message());
    EXPECT_EQ(refused.f.musicAssistant->callCount(Op::add), 0);

    PlaybackActionsHarness empty;
    // Creating with no items still calls createPlaylist but posts no notice.
    empty.f.model->createPlaylist(QStringLiteral("Empty"), {});
    TestSupport::runPending();
    EXPECT_EQ(empty.f.musicAssistant->callCount(Op::createPlaylist), 1);
    EXPECT_FALSE(empty.f.model->notice());
}

// An add in flight across a source switch finishes against the model it started with.
TEST(LibraryPlaybackActionsTest, AnAddOutlivesASourceSwitchAndStillPosts)
{
    // An add that is still pending keeps the browser model it started with alive, and after a
    // source switch it posts to the player model without touching the replacement browser model.
    const auto mix = playbackActionsPlaylist(QStringLiteral("p1"), QStringLiteral("Mix"));
    PlaybackActionsHarness h(playbackActionsServer(), {mix});
    // Holding the add leaves it waiting in the fake until release, so the switch happens
    // mid-flight.
    h.f.musicAssistant->hold(Op::add);
    h.f.model->addToPlaylist({playbackActionsTrackID(1)}, mix);
    TestSupport::runPending();
    ASSERT_EQ(h.f.musicAssistant->waiting(Op::add), 1);

    // The switch: a new browser model, the old one dropped by everyone but the task.
    const std::weak_ptr<LibraryBrowserModel> old = h.browser;
    h.browser.reset();
    auto replacement = h.f.useBrowserModel();
    TestSupport::runPending();
    // Nothing but the pending task refers to the old model now, yet it has not expired.
    EXPECT_FALSE(old.expired());

    h.f.musicAssistant->release(Op::add);
    TestSupport::runPending();
    ASSERT_TRUE(h.f.model->notice());
    EXPECT_EQ(h.f.model->notice()->text, QStringLiteral("Added 1 track to Mix"));
    // The result does not leak into the replacement's playlists model.
    EXPECT_FALSE(replacement->playlistsModel()->message());
    TestSupport::runPending();
    // Both the task queue and the Qt event loop are drained before checking that the old model has
    // been freed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(old.expired());
}

// An add whose player model is gone when the source answers posts nothing and does not crash.
TEST(LibraryPlaybackActionsTest, AnAddOutlivingThePlayerModelPostsNothing)
{
    // The player model is destroyed while the add is held; after release the add call is recorded
    // once, and the test passes only if finishing that call without its model does not crash.
    const auto mix = playbackActionsPlaylist(QStringLiteral("p1"), QStringLiteral("Mix"));
    PlaybackActionsHarness h(playbackActionsServer(), {mix});
    h.f.musicAssistant->hold(Op::add);
    h.f.model->addToPlaylist({playbackActionsTrackID(1)}, mix);
    TestSupport::runPending();
    h.f.model.reset();
    h.f.musicAssistant->release(Op::add);
    TestSupport::runPending();
    EXPECT_EQ(h.f.musicAssistant->callCount(Op::add), 1);
}
