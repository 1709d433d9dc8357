// The favourites detail, the discover row view and the radio list over the player model with a
// real browser model on the Music Assistant fake: the favourite kinds' lists and empty texts, the
// pushed track list and Back, the artist that leaves for the artists section; the discover row's
// states, its loads, Play All with the delayed refresh on the manual clock, the item menus; the
// radio list's empty text, menu and playback. Adapters run under QAbstractItemModelTester.
#include "LibraryWindow/DiscoverItemRow.h"
#include "LibraryWindow/DiscoverItemsAdapter.h"
#include "LibraryWindow/DiscoverRowView.h"
#include "LibraryWindow/FavoritesDetailView.h"
#include "Widgets/LibraryListView.h"
#include "LibraryWindow/LibraryRowDelegate.h"
#include "LibraryWindow/LibraryWindowView.h"
#include "LibraryWindow/PagedListAdapter.h"
#include "LibraryWindow/PagedListView.h"
#include "Widgets/PlaceholderView.h"
#include "LibraryWindow/RadioListView.h"
#include "LibraryWindow/TrackListView.h"
#include "LibraryBrowser/DiscoverModel.h"
#include "LibraryBrowser/FavoritesModel.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/PlaylistsModel.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicLibraryKit/ArtworkCache.h"
#include "TavlenTestSupport/LibraryViewHost.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TavlenTestSupport/RealLibraryObjects.h"
#include "TavlenTestSupport/SettleViews.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>

using LibraryBrowser::FavoriteKind;
using LibraryBrowser::LibraryBrowserModel;
using LibraryBrowser::LibrarySection;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryAlbum;
using MusicBackendKit::LibraryArtist;
using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::LibraryRadio;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::RecommendationItem;
using MusicBackendKit::RecommendationRow;
using MusicBackendKitTestSupport::FakeMusicBackend;
using Tavlen::MenuEntry;
using TavlenTestSupport::PlayerModelFixture;
using TavlenTestSupport::settleViews;
using FDROp = FakeMusicBackend::Operation;

namespace {

BackendCapabilities fdrCapabilities(bool playlistEditing = true)
{
    // The capability set covers every section the tests below visit; playlist editing is optional
    // because one discover test needs a menu without it.
    auto capabilities = BackendCapabilities::remoteOutputs | BackendCapabilities::favorites
                        | BackendCapabilities::playlists | BackendCapabilities::radio
                        | BackendCapabilities::recommendations | BackendCapabilities::search;
    if (playlistEditing)
        capabilities = capabilities | BackendCapabilities::playlistEditing;
    return capabilities;
}

LibraryTrack fdrTrack(int n)
{
    LibraryTrack track;
    // Track ids are "t" plus the number, which is how the play records name them, for example
    // "track:t2" for fdrTrack(2).
    track.id = MediaID(MediaKind::track, QStringLiteral("t%1").arg(n));
    track.title = QStringLiteral("Track %1").arg(n);
    track.artistName = QStringLiteral("ABBA");
    track.duration = 60;
    track.isFavorite = true;
    return track;
}

// A count of nullopt leaves the favourites row without trailing text, and a dynamic playlist shows
// the infinity sign in place of a count.
LibraryPlaylist fdrPlaylist(const QString& raw, const QString& name, std::optional<qint64> count, bool dynamic = false)
{
    LibraryPlaylist playlist;
    playlist.id = MediaID(MediaKind::playlist, raw);
    playlist.name = name;
    playlist.trackCount = count;
    playlist.isDynamic = dynamic;
    playlist.isFavorite = true;
    return playlist;
}

LibraryRadio fdrRadio(const QString& raw, const QString& name)
{
    // The last constructor argument is stored as true; a row's menu then offers Unfavorite.
    return LibraryRadio(MediaID(MediaKind::radio, raw), name, std::nullopt, true);
}

RecommendationRow fdrRow(const QString& item, const QString& name, std::optional<QString> subtitle = std::nullopt,
                         std::optional<QString> icon = std::nullopt)
{
    // The tests address a row by row.id(), which the fake uses as the key for that row's items.
    return RecommendationRow(QStringLiteral("ma"), item, name, std::move(subtitle), std::move(icon), true,
                             RecommendationRow::Kind::shelf, std::nullopt);
}

RecommendationItem fdrAlbumItem(const QString& raw)
{
    // The album is titled "Album " plus its raw id, with the artist ABBA and the other optional
    // fields empty.
    return RecommendationItem::album(LibraryAlbum(MediaID(MediaKind::album, raw), QStringLiteral("Album ") + raw,
                                                  std::nullopt, QStringLiteral("ABBA"), std::nullopt, std::nullopt,
                                                  std::nullopt));
}

RecommendationItem fdrTrackItem(int n)
{
    return RecommendationItem::track(fdrTrack(n));
}

RecommendationItem fdrArtistItem(const QString& raw)
{
    return RecommendationItem::artist(
        LibraryArtist(MediaID(MediaKind::artist, raw), QStringLiteral("Artist ") + raw, std::nullopt, std::nullopt));
}

// The library view host over this file's server.
struct FDRHarness : TavlenTestSupport::LibraryViewHost {
    explicit FDRHarness(BackendCapabilities capabilities = fdrCapabilities()) : LibraryViewHost(capabilities) {}

    // An empty string comes back when no placeholder exists, so a missing placeholder fails the
    // text comparison rather than dereferencing null.
    static QString emptyText(Tavlen::PagedListView& paged)
    {
        auto* empty = paged.findChild<Tavlen::PlaceholderView*>(QStringLiteral("library.list.empty"));
        return empty ? empty->title() : QString();
    }
};

} // namespace

// Radio list -----------------------------------------------------------------------------------------

TEST(RadioListViewTest, AnEmptyLoadedListSaysNoRadioStations)
{
    FDRHarness h;
    h.connect();
    // The view is built after connect, so its first load sees the fake's empty radio library.
    auto* view = new Tavlen::RadioListView(*h.f.model, h.browser, nullptr, h.artwork());
    h.show(view);
    h.browser->setSection(LibrarySection::radio);
    settleViews();
    EXPECT_EQ(view->objectName(), QStringLiteral("library.radio"));
    // With nothing loaded, the paged list goes to the empty state and shows the placeholder text.
    EXPECT_EQ(view->pagedList().state(), Tavlen::PagedListRules::State::empty);
    EXPECT_EQ(FDRHarness::emptyText(view->pagedList()), QStringLiteral("No radio stations"));
}

TEST(RadioListViewTest, MenuOnEmptySpaceIsDisabledAndAStationPlaysAloneReplacingTheQueue)
{
    FDRHarness h;
    // The stations are set before connect so that the first radio load returns all three.
    h.f.musicAssistant->library.radios = {fdrRadio("r1", "One"), fdrRadio("r2", "Two"), fdrRadio("r3", "Three")};
    h.connect();
    auto* view = new Tavlen::RadioListView(*h.f.model, h.browser, nullptr, h.artwork());
    // The tester is attached before the view is shown, so it also watches the first load and the
    // later reload.
    QAbstractItemModelTester tester(&view->pagedList().adapter(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    h.show(view);
    h.browser->setSection(LibrarySection::radio);
    settleViews();
    ASSERT_EQ(view->pagedList().adapter().rowsShown(), 3);

    // Empty space: "Play" disabled, the favourite entry there but disabled.
    const QList<MenuEntry> empty = view->menu({});
    ASSERT_EQ(empty.size(), 3);
    EXPECT_EQ(empty.at(0).title, QStringLiteral("Play"));
    EXPECT_FALSE(empty.at(0).enabled);
    EXPECT_EQ(empty.at(1).kind, MenuEntry::Kind::separator);
    EXPECT_EQ(empty.at(2).kind, MenuEntry::Kind::action);
    EXPECT_FALSE(empty.at(2).enabled);

    // A row's menu: unfavourite (stored true), and Play plays the first station in list order alone.
    const QList<MenuEntry> rows = view->menu({2, 1});
    EXPECT_EQ(MenuEntry::titles(rows), (QStringList{"Play", "-", "Unfavorite"}));
    rows.at(0).trigger();
    settleViews();
    EXPECT_EQ(h.plays(), (QList<QStringList>{{"replace=0", "radio:r2"}}));

    // Double-click: that one station; a click only selects.
    Tavlen::LibraryListView& list = view->list();
    // A single click on row 2 only selects r3; the play count stays at 1.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, FDRHarness::center(list, 2));
    settleViews();
    EXPECT_EQ(view->selected(), MediaID(MediaKind::radio, QStringLiteral("r3")));
    EXPECT_EQ(list.shownSelectedRow(), 2);
    EXPECT_EQ(h.plays().size(), 1);
    // A double-click on the same row plays r3 on its own.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, FDRHarness::center(list, 2));
    settleViews();
    EXPECT_EQ(h.plays().last(), (QStringList{"replace=0", "radio:r3"}));

    // The list reloads under the tester.
    h.f.musicAssistant->library.radios = {fdrRadio("r4", "Four")};
    h.browser->radios()->reload();
    settleViews();
    EXPECT_EQ(view->pagedList().adapter().rowsShown(), 1);
}

// Favourites detail ----------------------------------------------------------------------------------

namespace {

struct FavoritesDetailHarness : FDRHarness {
    FavoritesDetailHarness()
    {
        // The detail view is created and shown before connect; start() then connects, picks the
        // favourites section and hands the view the browser model.
        view = new Tavlen::FavoritesDetailView(*f.model, artwork());
        show(view);
    }
    void start()
    {
        connect();
        browser->setSection(LibrarySection::favorites);
        view->setLibrary(browser);
        settleViews();
    }
    void selectKind(FavoriteKind kind)
    {
        // Kinds are switched through the favourites model, not by clicking, and the events settle
        // before the checks.
        browser->favorites()->setSelectedKind(kind);
        settleViews();
    }
    Tavlen::FavoritesDetailView* view = nullptr;
};

} // namespace

TEST(FavoritesDetailViewTest, EmptyKindsShowTheirTextUnderTheirHeader)
{
    FavoritesDetailHarness h;
    h.start();
    EXPECT_EQ(h.view->objectName(), QStringLiteral("library.favorites.detail"));
    struct FavoritesEmptyCase {
        FavoriteKind kind;
        QString heading, empty;
    };
    // The albums and radio kinds have empty texts that differ from the "No favorite …" wording of
    // the other three kinds.
    const QList<FavoritesEmptyCase> cases = {
        {FavoriteKind::tracks, "Tracks", "No favorite tracks"},
        {FavoriteKind::artists, "Artists", "No favorite artists"},
        {FavoriteKind::playlists, "Playlists", "No favorite playlists"},
        {FavoriteKind::albums, "Albums", "No albums"},
        {FavoriteKind::radios, "Radio", "No radio stations"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading.toStdString());
        h.selectKind(c.kind);
        EXPECT_EQ(h.view->heading(), c.heading);
        QWidget* list = h.view->kindList(c.kind);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->isVisibleTo(h.view));
        // A kind's list can either contain a paged list or be one itself; the cast covers the
        // second case.
        auto* paged = list->findChild<Tavlen::PagedListView*>();
        if (!paged)
            paged = qobject_cast<Tavlen::PagedListView*>(list);
        ASSERT_NE(paged, nullptr);
        EXPECT_EQ(paged->state(), Tavlen::PagedListRules::State::empty);
        EXPECT_EQ(FDRHarness::emptyText(*paged), c.empty);
    }
}

TEST(FavoritesDetailViewTest, AFavoritePlaylistPushesItsTracksAndBackLeavesNoRowSelected)
{
    FavoritesDetailHarness h;
    const LibraryPlaylist mix = fdrPlaylist("p2", "Mix", 3);
    // Three favourite playlists: a dynamic one without a count, one counted 3, and one without a
    // count and not dynamic.
    h.f.musicAssistant->library.favoritePlaylists = {fdrPlaylist("p1", "Radio Mix", std::nullopt, true), mix,
                                                     fdrPlaylist("p3", "Unknown", std::nullopt)};
    // Only the Mix playlist has tracks, so opening it shows a loaded track list.
    h.f.musicAssistant->library.playlistTracks.insert(mix.id, {fdrTrack(1), fdrTrack(2)});
    h.start();
    h.selectKind(FavoriteKind::playlists);
    Tavlen::PagedListView* paged = h.view->pagedList(FavoriteKind::playlists);
    ASSERT_NE(paged, nullptr);
    QAbstractItemModelTester tester(&paged->adapter(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(paged->adapter().rowsShown(), 3);
    const auto trailing = [&](int row) { return paged->adapter().index(row, 0).data(Tavlen::LibraryRowDelegate::TrailingRole); };
    EXPECT_EQ(trailing(0).toString(), QStringLiteral("\u221E"));
    EXPECT_EQ(trailing(1).toString(), QStringLiteral("3"));
    EXPECT_FALSE(trailing(2).isValid());
    // A favourite playlist's menu has only Unfavorite, because its rows are stored as favourites.
    EXPECT_EQ(MenuEntry::titles(h.view->playlistMenu(1)), QStringList{"Unfavorite"});

    // Clicking Mix selects it in the browser and pushes its track list, while the section stays
    // favourites.
    QTest::mouseClick(paged->list().viewport(), Qt::LeftButton, {}, FDRHarness::center(paged->list(), 1));
    settleViews();
    ASSERT_TRUE(h.browser->selectedPlaylist());
    EXPECT_EQ(h.browser->selectedPlaylist()->id, mix.id);
    EXPECT_EQ(h.browser->section(), LibrarySection::favorites);
    EXPECT_TRUE(h.view->isPushed());
    EXPECT_TRUE(h.view->tracks().isVisibleTo(h.view));
    EXPECT_EQ(h.view->tracks().state(), Tavlen::TrackListView::State::loaded);
    EXPECT_EQ(h.view->title(), QStringLiteral("Mix"));
    EXPECT_TRUE(h.view->backButton().isVisibleTo(h.view));

    // Back clears the selected playlist, hides the button and leaves no row in the playlists list
    // shown or kept as selected.
    QTest::mouseClick(&h.view->backButton(), Qt::LeftButton);
    settleViews();
    EXPECT_FALSE(h.browser->selectedPlaylist());
    EXPECT_FALSE(h.view->isPushed());
    EXPECT_FALSE(h.view->backButton().isVisibleTo(h.view));
    EXPECT_EQ(paged->list().shownSelectedRow(), std::nullopt);
    EXPECT_TRUE(paged->list().selectionModel()->selectedRows().isEmpty());
}

TEST(FavoritesDetailViewTest, ChoosingAnArtistLeavesForTheArtistsSection)
{
    FavoritesDetailHarness h;
    h.f.musicAssistant->library.favoriteArtists = {
        LibraryArtist(MediaID(MediaKind::artist, QStringLiteral("a1")), QStringLiteral("ABBA"), std::nullopt,
                      std::nullopt)};
    h.start();
    h.selectKind(FavoriteKind::artists);
    Tavlen::PagedListView* paged = h.view->pagedList(FavoriteKind::artists);
    ASSERT_NE(paged, nullptr);
    ASSERT_EQ(paged->adapter().rowsShown(), 1);
    EXPECT_EQ(paged->adapter().index(0, 0).data(Qt::DisplayRole).toString(), QStringLiteral("ABBA"));
    // The artist row's menu offers Favorite, in contrast to the Unfavorite entries of the other
    // kinds' rows in this file.
    EXPECT_EQ(MenuEntry::titles(h.view->artistMenu(0)), QStringList{"Favorite"});
    // Clicking the artist leaves the favourites section for the artists section, where the browser
    // selects the artist group named ABBA.
    QTest::mouseClick(paged->list().viewport(), Qt::LeftButton, {}, FDRHarness::center(paged->list(), 0));
    settleViews();
    EXPECT_EQ(h.browser->section(), LibrarySection::artists);
    ASSERT_TRUE(h.browser->selectedArtistGroup());
    EXPECT_EQ(h.browser->selectedArtistGroup()->name, QStringLiteral("ABBA"));
    // No artist row shows selected.
    EXPECT_EQ(paged->list().shownSelectedRow(), std::nullopt);
}

TEST(FavoritesDetailViewTest, AKindSwitchReturnsToTheListAndAnAlbumWinsOverAPlaylist)
{
    FavoritesDetailHarness h;
    const LibraryAlbum album(MediaID(MediaKind::album, QStringLiteral("al1")), QStringLiteral("Arrival"), std::nullopt,
                             QStringLiteral("ABBA"), std::nullopt, std::nullopt, std::nullopt);
    h.f.musicAssistant->library.favoriteAlbums = {album};
    h.f.musicAssistant->library.albumTracks.insert(album.id, {fdrTrack(1)});
    h.start();
    h.selectKind(FavoriteKind::albums);
    // The album list is looked up as a LibraryListView inside the albums kind's widget.
    auto* albums = h.view->kindList(FavoriteKind::albums)->findChild<Tavlen::LibraryListView*>();
    ASSERT_NE(albums, nullptr);
    QTest::mouseClick(albums->viewport(), Qt::LeftButton, {}, FDRHarness::center(*albums, 0));
    settleViews();
    ASSERT_TRUE(h.browser->selectedAlbum());
    EXPECT_TRUE(h.view->isPushed());
    EXPECT_EQ(h.view->title(), QStringLiteral("Arrival"));

    // Album and playlist both selected: the album's tracks.
    h.browser->setSelectedPlaylist(fdrPlaylist("p1", "Mix", 1));
    settleViews();
    EXPECT_EQ(h.view->tracks().heading(), QStringLiteral("Arrival"));

    // Switching the kind clears both selections, pops the track list and shows the playlists list
    // under its header.
    h.selectKind(FavoriteKind::playlists);
    EXPECT_FALSE(h.browser->selectedAlbum());
    EXPECT_FALSE(h.browser->selectedPlaylist());
    EXPECT_FALSE(h.view->isPushed());
    EXPECT_EQ(h.view->heading(), QStringLiteral("Playlists"));
    EXPECT_TRUE(h.view->kindList(FavoriteKind::playlists)->isVisibleTo(h.view));
}

TEST(FavoritesDetailViewTest, AFavoriteTrackClickOnlyHighlightsAndDoubleClickOrReturnPlaysIt)
{
    FavoritesDetailHarness h;
    h.f.musicAssistant->library.favoriteTracks = {fdrTrack(1), fdrTrack(2), fdrTrack(3)};
    h.start();
    // The tracks kind is the starting kind after start(), so its list is read without selecting a
    // kind first.
    Tavlen::PagedListView* paged = h.view->pagedList(FavoriteKind::tracks);
    ASSERT_NE(paged, nullptr);
    ASSERT_EQ(paged->adapter().rowsShown(), 3);
    Tavlen::LibraryListView& list = paged->list();
    // A single click only highlights t2: nothing plays and no list is pushed.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, FDRHarness::center(list, 1));
    settleViews();
    EXPECT_EQ(h.view->selectedTrack(), MediaID(MediaKind::track, QStringLiteral("t2")));
    EXPECT_EQ(list.shownSelectedRow(), 1);
    EXPECT_TRUE(h.plays().isEmpty());
    EXPECT_FALSE(h.view->isPushed());
    // The trackMenu call passes {1}, the clicked row, so the menu acts on t2 alone.
    EXPECT_EQ(MenuEntry::titles(h.view->trackMenu({1})),
              (QStringList{"Play", "Add to Queue", "-", "Add to Playlist", "Unfavorite"}));

    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, FDRHarness::center(list, 1));
    settleViews();
    EXPECT_EQ(h.plays(), (QList<QStringList>{{"replace=0", "track:t2"}}));
    // Return on the list plays the highlighted track again, making a second identical play record.
    QTest::keyClick(&list, Qt::Key_Return);
    settleViews();
    EXPECT_EQ(h.plays().size(), 2);
    EXPECT_EQ(h.plays().last(), (QStringList{"replace=0", "track:t2"}));
}

TEST(FavoritesDetailViewTest, AFavoriteStationPlaysFromTheFavoritesList)
{
    FavoritesDetailHarness h;
    h.f.musicAssistant->library.favoriteRadios = {fdrRadio("r7", "Seven")};
    h.start();
    h.selectKind(FavoriteKind::radios);
    auto* radios = qobject_cast<Tavlen::RadioListView*>(h.view->kindList(FavoriteKind::radios));
    ASSERT_NE(radios, nullptr);
    ASSERT_EQ(radios->pagedList().adapter().rowsShown(), 1);
    // A station in the favourites radio list plays on a double-click, in the same way as in the
    // radio section.
    QTest::mouseDClick(radios->list().viewport(), Qt::LeftButton, {}, FDRHarness::center(radios->list(), 0));
    settleViews();
    EXPECT_EQ(h.plays(), (QList<QStringList>{{"replace=0", "radio:r7"}}));
}

// Discover row -----------------------------------------------------------------------------------------

namespace {

struct DiscoverRowHarness : FDRHarness {
    explicit DiscoverRowHarness(BackendCapabilities capabilities = fdrCapabilities()) : FDRHarness(capabilities)
    {
        view = new Tavlen::DiscoverRowView(*f.model, artwork());
        show(view);
    }
    void start()
    {
        connect();
        view->setLibrary(browser);
        settleViews();
    }
    void select(const RecommendationRow& row)
    {
        // Rows are chosen through the discover model's selected row id, not by clicking.
        browser->discover()->setSelectedRowID(row.id());
        settleViews();
    }
    // Counts the fake's recommendation item loads, which show whether the view loaded a row again
    // or reused what it had.
    qsizetype itemCalls() const { return f.musicAssistant->callCount(FDROp::recommendationItems); }
    Tavlen::DiscoverRowView* view = nullptr;
};

} // namespace

TEST(DiscoverRowViewTest, WithoutAKnownSelectedRowItSaysSelectARow)
{
    DiscoverRowHarness h;
    h.f.musicAssistant->library.recommendationRows = {fdrRow("mixes", "Mixes")};
    // Not loaded yet.
    h.view->setLibrary(h.browser);
    settleViews();
    EXPECT_EQ(h.view->state(), Tavlen::DiscoverRowView::State::selectRow);
    EXPECT_EQ(h.view->selectRowPlaceholder().title(), QStringLiteral("Select a row"));
    EXPECT_EQ(h.view->selectRowPlaceholder().symbol(), QStringLiteral("sparkles"));
    h.start();
    EXPECT_EQ(h.view->state(), Tavlen::DiscoverRowView::State::selectRow);
    // An id that matches no known row keeps the select-a-row state and starts no item load at all.
    h.browser->discover()->setSelectedRowID(QStringLiteral("ma/unknown"));
    settleViews();
    EXPECT_EQ(h.view->state(), Tavlen::DiscoverRowView::State::selectRow);
    EXPECT_EQ(h.itemCalls(), 0);
}

TEST(DiscoverRowViewTest, ARowLoadsOnceShowsItsItemsAndKeepsTheSelectionAcrossRows)
{
    DiscoverRowHarness h;
    const RecommendationRow mixes = fdrRow("mixes", "Mixes", QStringLiteral("For you"));
    const RecommendationRow other = fdrRow("other", "Other");
    h.f.musicAssistant->library.recommendationRows = {mixes, other};
    h.f.musicAssistant->library.recommendationItems.insert(mixes.id(), {fdrAlbumItem("a1"), fdrTrackItem(1)});
    h.f.musicAssistant->library.recommendationItems.insert(other.id(), {fdrTrackItem(1)});
    h.start();
    // The tester watches the items adapter across loads, row switches and the selection checks.
    QAbstractItemModelTester tester(&h.view->items(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    // The load is held, so the progress state and the row title can be seen before it completes on
    // release.
    h.f.musicAssistant->hold(FDROp::recommendationItems);
    h.select(mixes);
    EXPECT_EQ(h.view->state(), Tavlen::DiscoverRowView::State::progress);
    EXPECT_EQ(h.view->title(), QStringLiteral("Mixes"));
    EXPECT_EQ(h.itemCalls(), 1);
    h.f.musicAssistant->release(FDROp::recommendationItems);
    settleViews();
    ASSERT_EQ(h.view->state(), Tavlen::DiscoverRowView::State::loaded);
    EXPECT_EQ(h.view->items().rowCount(), 2);
    EXPECT_EQ(h.view->subtitleLabel().text(), QStringLiteral("For you"));
    EXPECT_TRUE(h.view->subtitleLabel().isVisibleTo(h.view));
    EXPECT_TRUE(h.view->playAllButton().isEnabled());

    // Select the track, go to another row holding it and back: one load each, the track selected.
    Tavlen::LibraryListView& list = h.view->list();
    // Row 1 is the track t1; the selection is kept as the raw id "t1" rather than as a row number.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, FDRHarness::center(list, 1));
    EXPECT_EQ(h.view->selection(), QSet<QString>{QStringLiteral("t1")});
    // The other row is loaded once (call 2), and because its row 0 holds t1, the selection follows
    // the id to row 0.
    h.select(other);
    EXPECT_EQ(h.itemCalls(), 2);
    EXPECT_EQ(list.selectedRowsInOrder(), QList<int>{0});
    // Returning to Mixes reuses its loaded items with no new call, and t1 shows selected at row 1
    // again.
    h.select(mixes);
    EXPECT_EQ(h.itemCalls(), 2);
    EXPECT_EQ(h.view->state(), Tavlen::DiscoverRowView::State::loaded);
    EXPECT_EQ(list.selectedRowsInOrder(), QList<int>{1});

    // Shown anew: nothing selected.
    h.view->hide();
    h.view->show();
    settleViews();
    EXPECT_TRUE(h.view->selection().isEmpty());
}

TEST(DiscoverRowViewTest, EmptyAndFailedRows)
{
    DiscoverRowHarness h;
    const RecommendationRow empty = fdrRow("empty", "Quiet", QStringLiteral("Nothing new"), QStringLiteral("mdi-motion-play"));
    const RecommendationRow mixes = fdrRow("mixes", "Mixes");
    h.f.musicAssistant->library.recommendationRows = {empty, mixes};
    h.start();

    // No items were inserted for this row, so it loads as empty; the row's subtitle becomes the
    // placeholder description and the row's icon shows as the play.circle symbol.
    h.select(empty);
    ASSERT_EQ(h.view->state(), Tavlen::DiscoverRowView::State::empty);
    EXPECT_EQ(h.view->emptyPlaceholder().title(), QStringLiteral("Nothing here yet"));
    EXPECT_EQ(h.view->emptyPlaceholder().symbol(), QStringLiteral("play.circle"));
    EXPECT_EQ(h.view->emptyPlaceholder().description(), QStringLiteral("Nothing new"));
    EXPECT_TRUE(h.view->playAllButton().isVisibleTo(h.view));
    // In the empty state the Play All button stays visible but disabled, whereas the failed state
    // hides it.
    EXPECT_FALSE(h.view->playAllButton().isEnabled());

    // The next item load fails with a backend error, which the failed placeholder names with the
    // row title.
    h.f.musicAssistant->fail(FDROp::recommendationItems, MusicBackendError::backend(QStringLiteral("Server said no")));
    h.select(mixes);
    ASSERT_EQ(h.view->state(), Tavlen::DiscoverRowView::State::failed);
    EXPECT_EQ(h.view->failedPlaceholder().title(), QStringLiteral("Couldn't load Mixes"));
    EXPECT_FALSE(h.view->failedPlaceholder().description().isEmpty());
    EXPECT_FALSE(h.view->playAllButton().isVisibleTo(h.view));
    auto* retry = h.view->failedPlaceholder().findChild<QPushButton*>(QStringLiteral("library.discover.items.retry"));
    ASSERT_NE(retry, nullptr);
    // Retrying under a hold shows progress with exactly one more load; once released, the load
    // returns Mixes' missing items and the state becomes empty.
    const qsizetype calls = h.itemCalls();
    h.f.musicAssistant->hold(FDROp::recommendationItems);
    QTest::mouseClick(retry, Qt::LeftButton);
    settleViews();
    EXPECT_EQ(h.view->state(), Tavlen::DiscoverRowView::State::progress);
    EXPECT_EQ(h.itemCalls(), calls + 1);
    h.f.musicAssistant->release(FDROp::recommendationItems);
    settleViews();
    EXPECT_EQ(h.view->state(), Tavlen::DiscoverRowView::State::empty);
}

TEST(DiscoverRowViewTest, PlayAllPlaysWhatHasAnIdAndRefreshesLoadedRowsOnlyAfterTheDelay)
{
    DiscoverRowHarness h;
    const RecommendationRow mixes = fdrRow("mixes", "Mixes");
    h.f.musicAssistant->library.recommendationRows = {mixes};
    // Three items: an album, the track t2, and an "other" item that has no media id.
    h.f.musicAssistant->library.recommendationItems.insert(
        mixes.id(), {fdrAlbumItem("a1"), fdrTrackItem(2),
                     RecommendationItem::other(QStringLiteral("x://1"), std::nullopt, QStringLiteral("Odd"),
                                               std::nullopt, std::nullopt)});
    h.start();
    h.select(mixes);
    ASSERT_EQ(h.view->state(), Tavlen::DiscoverRowView::State::loaded);
    const qsizetype calls = h.itemCalls();

    // Play All replaces the queue with only the items that have a media id, so the odd item is
    // left out.
    QTest::mouseClick(&h.view->playAllButton(), Qt::LeftButton);
    settleViews();
    EXPECT_EQ(h.plays(), (QList<QStringList>{{"replace=0", "album:a1", "track:t2"}}));
    // The refresh has not run after 1400 ms but runs once at 1500 ms, after another 100 ms on the
    // manual clock.
    h.f.clock().advance(std::chrono::milliseconds(1400));
    settleViews();
    EXPECT_EQ(h.itemCalls(), calls);
    h.f.clock().advance(std::chrono::milliseconds(100));
    settleViews();
    EXPECT_EQ(h.itemCalls(), calls + 1);

    // Add to Queue appends and schedules nothing.
    const QList<MenuEntry> menu = h.view->menu({0, 1});
    ASSERT_TRUE(MenuEntry::find(menu, QStringLiteral("Add to Queue")));
    MenuEntry::find(menu, QStringLiteral("Add to Queue"))->trigger();
    settleViews();
    EXPECT_EQ(h.plays().last(), (QStringList{"append", "album:a1", "track:t2"}));
    h.f.clock().advance(std::chrono::seconds(5));
    settleViews();
    EXPECT_EQ(h.itemCalls(), calls + 1);

    // The item without a media id: disabled menu, a double-click plays nothing.
    const QList<MenuEntry> odd = h.view->menu({2});
    EXPECT_FALSE(odd.at(0).enabled);
    EXPECT_FALSE(odd.at(1).enabled);
    const auto before = h.plays().size();
    Tavlen::LibraryListView& list = h.view->list();
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, FDRHarness::center(list, 2));
    settleViews();
    EXPECT_EQ(h.plays().size(), before);
}

TEST(DiscoverRowViewTest, TheMenuActsOnTheClickedItemOrTheSelectionAndAddsOnlyAlbumsAndTracks)
{
    DiscoverRowHarness h;
    const RecommendationRow mixes = fdrRow("mixes", "Mixes");
    h.f.musicAssistant->library.recommendationRows = {mixes};
    h.f.musicAssistant->library.recommendationItems.insert(
        mixes.id(), {fdrArtistItem("x1"), fdrTrackItem(1), fdrAlbumItem("a1")});
    h.start();
    h.select(mixes);
    Tavlen::LibraryListView& list = h.view->list();
    // The click selects row 0 and the Ctrl-click adds row 1, so the selection is {0, 1}.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, FDRHarness::center(list, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, FDRHarness::center(list, 1));
    // A row outside the selection is acted on by itself, while a row inside the selection brings
    // in the whole selection.
    EXPECT_EQ(list.actedRows(2), QList<int>{2});
    EXPECT_EQ(list.actedRows(1), (QList<int>{0, 1}));

    // Artist and track: Play takes both, "Add to Playlist" → New Playlist… the track alone.
    const QList<MenuEntry> menu = h.view->menu(list.actedRows(1));
    EXPECT_EQ(MenuEntry::titles(menu), (QStringList{"Play", "Add to Queue", "-", "Add to Playlist"}));
    // "New Playlist…" is not among the top-level titles; find reaches it inside the Add to
    // Playlist entry.
    const auto newPlaylist = MenuEntry::find(menu, QStringLiteral("New Playlist…"));
    ASSERT_TRUE(newPlaylist);
    newPlaylist->trigger();
    ASSERT_TRUE(h.browser->playlistsModel()->nameSheet());
    // The name sheet adds only the track, because Add to Playlist skips the artist while Play
    // keeps it.
    EXPECT_EQ(h.browser->playlistsModel()->nameSheet()->adding, QList<MediaID>{MediaID(MediaKind::track, "t1")});
    MenuEntry::find(menu, QStringLiteral("Play"))->trigger();
    settleViews();
    EXPECT_EQ(h.plays().last(), (QStringList{"replace=0", "artist:x1", "track:t1"}));
}

TEST(DiscoverRowViewTest, WithoutPlaylistEditingTheMenuHasOnlyPlayAndAddToQueue)
{
    // Without playlist editing, the menu loses both the separator and Add to Playlist.
    DiscoverRowHarness h(fdrCapabilities(false));
    const RecommendationRow mixes = fdrRow("mixes", "Mixes");
    h.f.musicAssistant->library.recommendationRows = {mixes};
    h.f.musicAssistant->library.recommendationItems.insert(mixes.id(), {fdrArtistItem("x1"), fdrTrackItem(1)});
    h.start();
    h.select(mixes);
    EXPECT_EQ(MenuEntry::titles(h.view->menu({0, 1})), (QStringList{"Play", "Add to Queue"}));
}

TEST(DiscoverItemRowTest, KindSymbolsAndWords)
{
    struct DiscoverKindCase {
        RecommendationItem item;
        QString symbol, word;
    };
    // Builds an item with no media id but with an optional kind, to check that the kind alone
    // picks the symbol and the word.
    const auto other = [](std::optional<MediaKind> kind) {
        return RecommendationItem::other(QStringLiteral("x://1"), kind, QStringLiteral("X"), std::nullopt,
                                         std::nullopt);
    };
    const QList<DiscoverKindCase> cases = {
        {fdrArtistItem("1"), "music.mic", "artist"},
        {other(MediaKind::artist), "music.mic", "artist"},
        {fdrAlbumItem("1"), "square.stack", "album"},
        {fdrTrackItem(1), "music.note", "track"},
        {RecommendationItem::playlist(fdrPlaylist("p", "P", 1)), "music.note.list", "playlist"},
        {other(MediaKind::playlist), "music.note.list", "playlist"},
        {other(MediaKind::radio), "antenna.radiowaves.left.and.right", "radio"},
        {other(std::nullopt), "questionmark.square.dashed", "item"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        // The row data is read from the static function directly, without any adapter or view.
        EXPECT_EQ(Tavlen::DiscoverItemRow::data(c.item, Tavlen::LibraryRowDelegate::TrailingSymbolRole).toString(),
                  c.symbol);
        EXPECT_EQ(Tavlen::DiscoverItemRow::data(c.item, Tavlen::DiscoverItemRow::KindWordRole).toString(), c.word);
    }
}

// In the window --------------------------------------------------------------------------------------

TEST(FavoritesDiscoverRadioWindowTest, TheSectionsShowTheirViewsOfTheActiveModel)
{
    PlayerModelFixture f(QVariantMap(), fdrCapabilities());
    const RecommendationRow mixes = fdrRow("mixes", "Mixes");
    f.musicAssistant->library.recommendationRows = {mixes};
    f.musicAssistant->library.recommendationItems.insert(mixes.id(), {fdrTrackItem(1)});
    // One track in the Mixes row and one radio station, so each section has something to show once
    // loaded.
    f.musicAssistant->library.radios = {fdrRadio("r1", "One")};
    settleViews();
    TavlenTestSupport::RealLibraryObjects library(f);
    settleViews();
    QMainWindow host;
    auto* window = new Tavlen::LibraryWindowView(*f.model, *library.fallback, library.environment());
    host.setCentralWidget(window);
    host.resize(960, 600);
    host.show();
    settleViews();

    window->model()->setSection(LibrarySection::favorites);
    settleViews();
    auto* favorites = window->findChild<Tavlen::FavoritesDetailView*>();
    ASSERT_NE(favorites, nullptr);
    EXPECT_TRUE(favorites->isVisibleTo(&host));
    EXPECT_EQ(window->findChildren<QWidget*>(QStringLiteral("library.favorites.detail")).size(), 1);

    window->model()->setSection(LibrarySection::radio);
    settleViews();
    // The favourites detail holds a station list of its own.
    Tavlen::RadioListView* radio = nullptr;
    // The favourites detail holds its own station list with the same name, so the visible one is
    // taken.
    for (auto* list : window->findChildren<Tavlen::RadioListView*>(QStringLiteral("library.radio"))) {
        if (list->isVisibleTo(&host))
            radio = list;
    }
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->pagedList().adapter().rowsShown(), 1);

    // Choosing the discover row through the window's model shows the discover view, which loads
    // its items exactly once.
    window->model()->selectDiscoverRow(mixes.id());
    settleViews();
    auto* discover = window->findChild<Tavlen::DiscoverRowView*>();
    ASSERT_NE(discover, nullptr);
    EXPECT_TRUE(discover->isVisibleTo(&host));
    EXPECT_EQ(window->findChildren<QWidget*>(QStringLiteral("library.discover.content")).size(), 1);
    EXPECT_EQ(discover->state(), Tavlen::DiscoverRowView::State::loaded);
    EXPECT_EQ(f.musicAssistant->callCount(FDROp::recommendationItems), 1);
    // As in the other window test, the host is closed and the events settled before teardown.
    host.close();
    settleViews();
}
