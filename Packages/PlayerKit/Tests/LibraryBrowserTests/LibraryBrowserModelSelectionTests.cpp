// The library browser model's selection: artist groups, the selected artist's albums, albums and
// playlists, the track list and the playlist editor.
#include "LibraryBrowserModelFixture.h"

#include "LibraryBrowser/PlaylistEditor.h"

#include <QSignalSpy>

using namespace LibraryBrowser;
using namespace LibraryBrowserModelTesting;
using MusicBackendKit::ArtistGroup;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;

namespace {

// Selection fixture whose helper shows every albums request as one readable string.
class LibraryBrowserSelectionTest : public LibraryBrowserModelFixture {
protected:
    QStringList albumCallArguments() const
    {
        QStringList arguments;
        // Each albums call becomes its arguments joined by spaces, for example "artist:a1 offset=0
        // limit=200".
        for (const auto& call : fake->callsOf(BrowserOp::albums))
            arguments << call.arguments.join(' ');
        return arguments;
    }
};

} // namespace

TEST_F(LibraryBrowserSelectionTest, AnArtistNotLoadedSelectsAOneMemberGroupInTheArtistsSection)
{
    make();
    connectModel();
    // The selection starts in favorites, so the test can show the move to the artists section.
    model->setSection(LibrarySection::favorites);
    // An artist missing from the loaded rows is wrapped in a group of one member, and the section
    // switches to artists.
    model->select(browserArtist("x9", "Unlisted"));
    EXPECT_EQ(model->section(), LibrarySection::artists);
    ASSERT_TRUE(model->selectedArtistGroup());
    EXPECT_EQ(model->selectedArtistGroup()->memberIDs(), (QList<MediaID>{browserID(MediaKind::artist, "x9")}));
    EXPECT_EQ(model->selectedArtist(), browserArtist("x9", "Unlisted"));
}

TEST_F(LibraryBrowserSelectionTest, AMergedGroupLoadsAllMembersAlbumsAsOnePageAndTheSameGroupTwiceLoadsNothing)
{
    make();
    connectModel();
    // The first row merges a1 and a3, which share the name "Alpha".
    const ArtistGroup alpha = model->artistRows().at(0);
    ASSERT_TRUE(alpha.isMerged());
    model->select(alpha);
    TestSupport::runPending();
    // A merged group asks each member for one page at offset 0 with limit 200. That is twice the
    // list's page size of 100. The answers become one list with total 2 and no further pages.
    EXPECT_EQ(albumCallArguments(),
              (QStringList{"artist:a1 offset=0 limit=200", "artist:a3 offset=0 limit=200"}));
    EXPECT_EQ(model->artistAlbums()->count(), 2);
    EXPECT_EQ(model->artistAlbums()->total(), 2);
    EXPECT_FALSE(model->artistAlbums()->hasMore());
    // The selected artist is the group's first member.
    EXPECT_EQ(model->selectedArtist(), browserArtist("a1", "Alpha"));

    // Selecting the same group again, or selecting one of its members, loads nothing; the albums
    // count stays at 2.
    model->select(alpha);
    model->select(browserArtist("a3", "Alpha"));  // the same group, found through a member
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(BrowserOp::albums), 2);
}

TEST_F(LibraryBrowserSelectionTest, AOneMemberGroupPagesThroughTheSource)
{
    make();
    // With maxPageItems at 1 the fake returns one album per call. A one-member group then pages
    // normally with limit 100 and reports more pages.
    fake->maxPageItems = 1;
    fake->library.artistAlbums[browserID(MediaKind::artist, "a2")] = {browserAlbum("b2", "Second", "a2"),
                                                                      browserAlbum("b4", "Fourth", "a2")};
    connectModel();
    model->select(browserArtist("a2", "Beta"));
    TestSupport::runPending();
    EXPECT_EQ(albumCallArguments(), (QStringList{"artist:a2 offset=0 limit=100"}));
    EXPECT_TRUE(model->artistAlbums()->hasMore());
    // b2 is the last loaded item, so asking at it is within the prefetch distance and loads the
    // next page.
    model->artistAlbums()->loadMoreIfNeeded(browserID(MediaKind::album, "b2"));
    TestSupport::runPending();
    EXPECT_EQ(model->artistAlbums()->count(), 2);
}

TEST_F(LibraryBrowserSelectionTest, AGroupWhoseFirstMemberIsSelectedReloadsOnlyWhenTheMembersDiffer)
{
    make();
    connectModel();
    model->select(browserArtist("x1", "Solo"));
    TestSupport::runPending();
    const auto calls = fake->callCount(BrowserOp::albums);
    // A group whose only member is the artist already selected counts as unchanged, so nothing
    // reloads.
    model->select(ArtistGroup("solo", "Solo", std::nullopt, {browserArtist("x1", "Solo")}, std::nullopt));
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(BrowserOp::albums), calls);
    // Adding a second member makes the member lists differ. The group reloads with one request per
    // member, which adds two.
    model->select(ArtistGroup("solo", "Solo", std::nullopt,
                              {browserArtist("x1", "Solo"), browserArtist("x2", "Solo")}, std::nullopt));
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(BrowserOp::albums), calls + 2);
}

TEST_F(LibraryBrowserSelectionTest, AnAlbumFromThePlaylistsSectionMovesToAlbumsAndFromFavoritesStays)
{
    make();
    connectModel();
    model->select(browserPlaylist("p1", "Mix"));
    ASSERT_EQ(model->section(), LibrarySection::playlists);
    // An album chosen while in the playlists section switches to albums and clears the selected
    // playlist.
    model->select(browserAlbum("b9", "Loose"));
    EXPECT_EQ(model->section(), LibrarySection::albums);
    EXPECT_EQ(model->selectedPlaylist(), std::nullopt);

    // In favorites, choosing an album keeps the section and the selected playlist.
    model->setSection(LibrarySection::favorites);
    model->select(browserPlaylist("p1", "Mix"));
    model->select(browserAlbum("b9", "Loose"));
    EXPECT_EQ(model->section(), LibrarySection::favorites);
    EXPECT_EQ(model->selectedPlaylist(), browserPlaylist("p1", "Mix"));
    EXPECT_EQ(model->selectedAlbum(), browserAlbum("b9", "Loose"));
}

TEST_F(LibraryBrowserSelectionTest, AnAlbumOfTheSelectedArtistOrGroupKeepsTheArtistSelection)
{
    make();
    connectModel();
    model->select(model->artistRows().at(0));  // Alpha: a1 and a3
    TestSupport::runPending();
    QSignalSpy artist(model.get(), &LibraryBrowserModel::selectedArtistChanged);
    // The spies confirm that neither the artist selection nor the artist-album list changes.
    QSignalSpy albums(model->artistAlbums().get(), &PagedListBase::phaseChanged);
    // b3 belongs to a3 and b1 to a1, both members of the selected Alpha group, so the artist
    // selection is left as it is.
    model->select(browserAlbum("b3", "Third", "a3"));
    model->select(browserAlbum("b1", "First", "a1"));
    TestSupport::runPending();
    EXPECT_EQ(artist.count(), 0);
    EXPECT_EQ(albums.count(), 0);
    EXPECT_EQ(model->selectedAlbum(), browserAlbum("b1", "First", "a1"));
}

TEST_F(LibraryBrowserSelectionTest, AnAlbumOfAnotherArtistSelectsItsGroupOrANamedGroupOrClearsTheArtist)
{
    make();
    connectModel();
    // a2 is among the loaded artists, so its own group is selected.
    model->select(browserAlbum("b2", "Second", "a2", "Beta"));  // a loaded artist: its group
    EXPECT_EQ(model->selectedArtist(), browserArtist("a2", "Beta"));

    // z1 is not loaded, and in the artists section a group is built from the album's artist id and
    // name, "Zed".
    model->select(browserAlbum("b7", "Seventh", "z1", "Zed"));  // unknown, artists section
    ASSERT_TRUE(model->selectedArtistGroup());
    EXPECT_EQ(model->selectedArtistGroup()->name, QStringLiteral("Zed"));
    EXPECT_EQ(model->selectedArtist()->id, browserID(MediaKind::artist, "z1"));

    model->setSection(LibrarySection::favorites);
    model->select(browserAlbum("b2", "Second", "a2", "Beta"));
    // Outside the artists section, an unknown artist clears the artist and group and returns the
    // artist albums to idle. The album stays selected.
    model->select(browserAlbum("b8", "Eighth", "z2", "Nobody"));  // unknown elsewhere: cleared
    EXPECT_EQ(model->selectedArtist(), std::nullopt);
    EXPECT_EQ(model->selectedArtistGroup(), std::nullopt);
    EXPECT_EQ(model->artistAlbums()->phase(), ListPhase::idle());
    EXPECT_EQ(model->selectedAlbum(), browserAlbum("b8", "Eighth", "z2", "Nobody"));
}

TEST_F(LibraryBrowserSelectionTest, ARenamedPlaylistCopyReloadsNothingAndAnotherPlaylistReopensTheEditor)
{
    make();
    connectModel();
    model->select(browserPlaylist("p1", "Mix"));
    TestSupport::runPending();
    ASSERT_EQ(model->tracks().kind, BrowserTrackState::Kind::loaded);
    ASSERT_TRUE(model->playlistEditor()->isOpen(browserID(MediaKind::playlist, "p1")));
    EXPECT_EQ(model->playlistEditor()->rows().size(), 2);

    QSignalSpy playlist(model.get(), &LibraryBrowserModel::selectedPlaylistChanged);
    // Same id with another name: the selection signal fires once, but the tracks are not reloaded
    // and the editor stays open.
    model->setSelectedPlaylist(browserPlaylist("p1", "Renamed"));
    TestSupport::runPending();
    EXPECT_EQ(playlist.count(), 1);
    EXPECT_EQ(fake->callCount(BrowserOp::tracksOfPlaylist), 1);
    EXPECT_TRUE(model->playlistEditor()->isOpen(browserID(MediaKind::playlist, "p1")));

    // Holding the load exposes the switch state: the editor closes at once and the tracks show
    // loading until the answer comes.
    fake->hold(BrowserOp::tracksOfPlaylist);
    model->setSelectedPlaylist(browserPlaylist("p2", "Other"));
    EXPECT_FALSE(model->playlistEditor()->playlist());
    EXPECT_EQ(model->tracks(), BrowserTrackState::loading());
    fake->release(BrowserOp::tracksOfPlaylist);
    TestSupport::runPending();
    EXPECT_EQ(model->tracks(), BrowserTrackState::loaded({browserTrack("t3", "Three")}));
    EXPECT_TRUE(model->playlistEditor()->isOpen(browserID(MediaKind::playlist, "p2")));

    // The editor's rows flow back into the track list.
    model->playlistEditor()->onRows({browserTrack("t9", "Nine")});
    EXPECT_EQ(model->tracks(), BrowserTrackState::loaded({browserTrack("t9", "Nine")}));
}

TEST_F(LibraryBrowserSelectionTest, TrackLoadsFinishingInReverseOrderShowTheLaterSelection)
{
    make();
    connectModel();
    // b1 is held without honouring cancellation, so it finishes after b2.
    fake->hold(BrowserOp::tracks, "album:b1", false);
    model->setSelectedAlbum(browserAlbum("b1", "First"));
    model->setSelectedAlbum(browserAlbum("b2", "Second"));
    TestSupport::runPending();
    EXPECT_EQ(model->tracks(), BrowserTrackState::loaded({browserTrack("t2", "Two")}));
    // b1's late answer is ignored and the later selection's tracks stay shown.
    fake->release(BrowserOp::tracks, "album:b1");
    TestSupport::runPending();
    EXPECT_EQ(model->tracks(), BrowserTrackState::loaded({browserTrack("t2", "Two")}));
}

TEST_F(LibraryBrowserSelectionTest, AFailedTrackLoadShowsItsTextReportsItAndRetries)
{
    make();
    connectModel();
    // An unreachable error shows its text and is reported in the browse phase.
    fake->fail(BrowserOp::tracks, MusicBackendError::unreachable("Lost the server."));
    model->setSelectedAlbum(browserAlbum("b1", "First"));
    TestSupport::runPending();
    EXPECT_EQ(model->tracks(), BrowserTrackState::failed("Lost the server."));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front().second, FailurePhase::browse);

    // Retrying reloads the same album, and this time the load succeeds.
    model->retryTracks();
    TestSupport::runPending();
    EXPECT_EQ(model->tracks(), BrowserTrackState::loaded({browserTrack("t1", "One")}));
}

TEST_F(LibraryBrowserSelectionTest, ClearingTheAlbumWithoutAPlaylistDropsTheTracksAndTheirLoader)
{
    make();
    connectModel();
    model->setSelectedAlbum(browserAlbum("b1", "First"));
    TestSupport::runPending();
    // Clearing the album with no playlist selected drops the tracks to idle and discards their
    // loader.
    model->setSelectedAlbum(std::nullopt);
    EXPECT_EQ(model->tracks(), BrowserTrackState::idle());
    // With no loader left, neither retry nor refresh loads tracks, so the call count stays at the
    // single earlier load.
    model->retryTracks();
    model->refresh();
    TestSupport::runPending();
    EXPECT_EQ(model->tracks(), BrowserTrackState::idle());
    EXPECT_EQ(fake->callCount(BrowserOp::tracks), 1);
}

TEST_F(LibraryBrowserSelectionTest, ArtistRowsGrowWithAppendedPagesAndAreRebuiltWhenTheListIsReplaced)
{
    make();
    fake->maxPageItems = 2;  // a1 Alpha, a2 Beta | a3 Alpha
    connectModel();
    // The first page holds a1 and a2, so Alpha is not merged yet.
    ASSERT_EQ(model->artistRows().size(), 2);
    EXPECT_FALSE(model->artistRows().at(0).isMerged());
    // The appended page brings a3, which joins the existing Alpha row instead of adding a third
    // row.
    model->artists()->loadMoreIfNeeded(browserID(MediaKind::artist, "a2"));
    TestSupport::runPending();
    ASSERT_EQ(model->artistRows().size(), 2);
    EXPECT_EQ(model->artistRows().at(0).memberIDs(),
              (QList<MediaID>{browserID(MediaKind::artist, "a1"), browserID(MediaKind::artist, "a3")}));

    // Reloaded with other artists: only the new items are grouped.
    fake->library.artists = {browserArtist("c1", "Gamma"), browserArtist("c2", "Delta")};
    // Refresh replaces the list, so the rows are rebuilt from the new items and no old grouping
    // carries over.
    model->refresh();
    TestSupport::runPending();
    ASSERT_EQ(model->artistRows().size(), 2);
    EXPECT_EQ(model->artistRows().at(0).name, QStringLiteral("Gamma"));

    // The same count with another artist at the last fed position.
    fake->library.artists = {browserArtist("c1", "Gamma"), browserArtist("c3", "Gamma")};
    // The count matches the previous load, but position two now holds a different artist. The rows
    // must still be rebuilt, and c1 and c3 merge under "Gamma" into one row.
    model->refresh();
    TestSupport::runPending();
    ASSERT_EQ(model->artistRows().size(), 1);
    EXPECT_TRUE(model->artistRows().at(0).isMerged());
}

TEST_F(LibraryBrowserSelectionTest, PlaylistsLoadIfNeededOnlyWhenConnectedCapableAndIdle)
{
    make(BackendCapabilities::search);
    connectModel();
    // Without the playlists capability nothing loads.
    model->loadPlaylistsIfNeeded();
    EXPECT_EQ(fake->callCount(BrowserOp::playlists), 0);

    make(BackendCapabilities::playlists);
    // Not connected yet, so nothing loads.
    model->loadPlaylistsIfNeeded();
    EXPECT_EQ(fake->callCount(BrowserOp::playlists), 0);
    connectModel();  // without playlistEditing nothing loads them on connect
    EXPECT_EQ(fake->callCount(BrowserOp::playlists), 0);
    fake->hold(BrowserOp::playlists);
    model->loadPlaylistsIfNeeded();
    // Two calls while loading plus one after loading still give a single request.
    model->loadPlaylistsIfNeeded();  // loading
    fake->release(BrowserOp::playlists);
    TestSupport::runPending();
    model->loadPlaylistsIfNeeded();  // loaded
    EXPECT_EQ(fake->callCount(BrowserOp::playlists), 1);
}
