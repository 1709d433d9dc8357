// Browsing, search and artwork against the scripted server: listings with their totals, one
// artist's albums, album and playlist tracks, search, playlists after the command list, timeouts,
// and the image proxy.
#include "BackendFixture.h"

#include "MusicAssistantKit/MARequest.h"

#include "Support/CancellationSource.h"

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using namespace NetworkTestSupport::MusicAssistantJSON;
using MusicAssistantKit::MAJSON;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::PageRequest;
using MusicBackendKit::PlaylistEditing;
using NetworkTestSupport::FakeHTTPResponder;
using NetworkTestSupport::Started;
using NetworkTestSupport::spinUntil;

// Each test starts connected.
class BackendLibraryTest : public BackendTest {
protected:
    void SetUp() override { connectNow(); }

    static QString itemsOf(const QString& kind, int count)
    {
        QJsonArray items;
        for (int index = 0; index < count; ++index)
            items.append(item(kind, QString::number(index), u"Name %1"_s.arg(index)));
        return jsonText(items);
    }

    // Yields nullopt when the request has no such key, as the album listing check below relies on.
    static std::optional<MAJSON> argument(const NetworkTestSupport::FakeMusicAssistantServer::LoggedRequest& request,
                                          const QString& key)
    {
        return request.args[key];
    }
};

// A first page sends the listing and the count concurrently and stores the total in counts() under
// "artist". nextOffset is 2 because 2 is below the total of 7.
TEST_F(BackendLibraryTest, AFirstPageAsksForListingAndCountTogether)
{
    server.script(u"music/artists/library_items"_s, Script::held(itemsOf(u"artist"_s, 2)));
    server.script(u"music/artists/count"_s, Script::held(u"7"_s));
    Started<MusicBackendKit::Page<MusicBackendKit::LibraryArtist>> first(backend->artists({0, 2}, {}));
    ASSERT_TRUE(spinUntil([&] { return server.heldCount() == 2; }));
    server.releaseHeld();
    ASSERT_TRUE(first.waitDone());
    const auto page = first.value();
    EXPECT_EQ(page.items.size(), 2);
    EXPECT_EQ(page.total, 7);
    EXPECT_EQ(page.nextOffset, 2);
    EXPECT_EQ(backend->counts().value(u"artist"_s), 7);

    const auto listing = server.requestsOf(u"music/artists/library_items"_s).constFirst();
    // Artist listings and artist counts are both restricted to album artists.
    EXPECT_EQ(argument(listing, u"album_artists_only"_s), MAJSON(true));
    EXPECT_EQ(argument(listing, u"order_by"_s), MAJSON(u"sort_name"_s));
    EXPECT_EQ(argument(listing, u"limit"_s), MAJSON(2));
    EXPECT_EQ(argument(listing, u"offset"_s), MAJSON(0));
    EXPECT_EQ(argument(server.requestsOf(u"music/artists/count"_s).constFirst(), u"album_artists_only"_s), MAJSON(true));

    // A new first page replaces the total; a later page reuses it.
    server.script(u"music/artists/library_items"_s, Script::result(itemsOf(u"artist"_s, 2)));
    server.script(u"music/artists/count"_s, Script::result(u"9"_s));
    // An offset of 0 asks for the count again, and the reply of 9 replaces the stored 7.
    EXPECT_EQ(TestSupport::runTask(backend->artists({0, 2}, {})).total, 9);
    // Offset 2 sends no count and reuses the stored 9; the next offset is 4 because 4 < 9.
    const auto later = TestSupport::runTask(backend->artists({2, 2}, {}));
    EXPECT_EQ(later.total, 9);
    EXPECT_EQ(later.nextOffset, 4);
    // Three listings were sent but only two counts, both for first pages.
    EXPECT_EQ(server.requestsOf(u"music/artists/count"_s).size(), 2);
    EXPECT_EQ(server.requestsOf(u"music/artists/library_items"_s).size(), 3);
    EXPECT_TRUE(server.unscripted.isEmpty());
}

// A failed count leaves the total empty and stores nothing, so paging follows fullness. Two items
// for a limit of 2 give a next offset of 2; two items for a limit of 3 end paging.
TEST_F(BackendLibraryTest, AFailedCountLeavesTheTotalOpen)
{
    server.script(u"music/albums/library_items"_s, Script::result(itemsOf(u"album"_s, 2)));
    server.script(u"music/albums/count"_s, Script::error(5));
    const auto full = TestSupport::runTask(backend->albums(std::nullopt, {0, 2}, {}));
    EXPECT_FALSE(full.total);
    EXPECT_EQ(full.nextOffset, 2);
    const auto shortPage = TestSupport::runTask(backend->albums(std::nullopt, {0, 3}, {}));
    EXPECT_FALSE(shortPage.nextOffset);
    EXPECT_FALSE(backend->counts().contains(u"album"_s));
    const auto listing = server.requestsOf(u"music/albums/library_items"_s).constFirst();
    // Album listings carry no album_artists_only, and the album count is sent with empty
    // arguments.
    EXPECT_FALSE(argument(listing, u"album_artists_only"_s));
    EXPECT_EQ(server.requestsOf(u"music/albums/count"_s).constFirst().args, MAJSON::object({}));

    // A fractional count only leaves the total open here, unlike favoriteCount, where the same
    // reply fails the call.
    server.script(u"music/albums/count"_s, Script::result(u"12.5"_s));
    EXPECT_FALSE(TestSupport::runTask(backend->albums(std::nullopt, {0, 2}, {})).total);
}

// An unreadable listing fails the page, and the count of 5 is not stored even though it was
// answered.
TEST_F(BackendLibraryTest, AFailedListingLeavesTheCountsAlone)
{
    server.script(u"music/playlists/library_items"_s, Script::result(u"[{\"bad\":1}]"_s));
    server.script(u"music/playlists/count"_s, Script::result(u"5"_s));
    EXPECT_EQ(backendFailure(backend->playlists({0, 10}, {})),
              MusicBackendError::backend(u"The Music Assistant server's answer could not be read."_s));
    EXPECT_FALSE(backend->counts().contains(u"playlist"_s));
}

// artist_albums returns every album, and the offset and limit are applied locally. {1,1} of 3
// yields "Name 1" with a total of 3; {5,10} is empty and has no next offset.
TEST_F(BackendLibraryTest, OneArtistsAlbumsAreSlicedLocally)
{
    server.script(u"music/artists/artist_albums"_s, Script::result(itemsOf(u"album"_s, 3)));
    const MediaID artist(MediaKind::artist, u"library://artist/5"_s);
    const auto middle = TestSupport::runTask(backend->albums(artist, {1, 1}, {}));
    ASSERT_EQ(middle.items.size(), 1);
    EXPECT_EQ(middle.items[0].title, u"Name 1"_s);
    EXPECT_EQ(middle.total, 3);
    const auto beyond = TestSupport::runTask(backend->albums(artist, {5, 10}, {}));
    EXPECT_TRUE(beyond.items.isEmpty());
    EXPECT_EQ(beyond.total, 3);
    EXPECT_FALSE(beyond.nextOffset);
    const auto request = server.requestsOf(u"music/artists/artist_albums"_s).constFirst();
    // The item id is taken from the URI's last segment, and the provider is "library".
    EXPECT_EQ(argument(request, u"item_id"_s), MAJSON(u"5"_s));
    EXPECT_EQ(argument(request, u"provider_instance_id_or_domain"_s), MAJSON(u"library"_s));
}

// A kind that doesn't fit the call, or an unparsable URI, is not found without any request. The
// first round runs connected and the second after the disconnect, so the check comes before the
// connection check.
TEST_F(BackendLibraryTest, WrongKindsAreNotFoundWithoutARequest)
{
    const MediaID album(MediaKind::album, u"library://album/1"_s);
    const MediaID track(MediaKind::track, u"library://track/1"_s);
    const MediaID garbage(MediaKind::playlist, u"not a uri"_s);
    for (int round = 0; round < 2; ++round) {
        // An album id passed as the artist filter is not found.
        EXPECT_EQ(backendFailure(backend->albums(album, {0, 10}, {})), MusicBackendError::notFound(album));
        EXPECT_EQ(backendFailure(backend->tracks(track, {})), MusicBackendError::notFound(track));
        EXPECT_EQ(backendFailure(backend->tracksOfPlaylist(garbage, {})), MusicBackendError::notFound(garbage));
        TestSupport::runTask(backend->disconnect({}));
    }
    EXPECT_TRUE(server.requests.isEmpty());
}

// Tracks sort by disc, then by track number, then by reply order. C has no disc and comes first; B
// and D tie at disc 1, track 1 and keep reply order; A at disc 1, track 2 is last.
TEST_F(BackendLibraryTest, AlbumTracksSortByDiscTrackAndReplyOrder)
{
    QJsonArray tracks{
        track(u"a"_s, u"A"_s, {{"disc_number", 1}, {"track_number", 2}}),
        track(u"b"_s, u"B"_s, {{"disc_number", 1}, {"track_number", 1}}),
        track(u"c"_s, u"C"_s, {{"track_number", 5}}),
        track(u"d"_s, u"D"_s, {{"disc_number", 1}, {"track_number", 1}}),
    };
    server.script(u"music/albums/album_tracks"_s, Script::result(jsonText(tracks)));
    const auto found = TestSupport::runTask(backend->tracks(MediaID(MediaKind::album, u"library://album/1"_s), {}));
    QStringList titles;
    for (const auto& entry : found)
        titles.append(entry.title);
    EXPECT_EQ(titles, (QStringList{u"C"_s, u"B"_s, u"D"_s, u"A"_s}));
    EXPECT_EQ(argument(server.requestsOf(u"music/albums/album_tracks"_s).constFirst(), u"in_library_only"_s), MAJSON(true));
}

// A whitespace-only query returns empty results even while disconnected, while a real query then
// fails as notConnected. Queries are trimmed, only artists, albums and tracks are asked for, and
// the playlists in the reply are dropped.
TEST_F(BackendLibraryTest, SearchTrimsSendsLibraryOnlyAndDropsPlaylists)
{
    TestSupport::runTask(backend->disconnect({}));
    EXPECT_EQ(TestSupport::runTask(backend->search(u"  \n "_s, 10, {})), MusicBackendKit::SearchResults::empty());
    EXPECT_EQ(backendFailure(backend->search(u"abba"_s, 10, {})), MusicBackendError::notConnected());
    connectNow();
    QJsonObject reply{{"artists", QJsonArray{artist(u"1"_s, u"ABBA"_s)}},
                      {"tracks", QJsonArray{track(u"2"_s, u"SOS"_s)}},
                      {"playlists", QJsonArray{playlist(u"3"_s, u"Mix"_s)}}};
    server.script(u"music/search"_s, Script::result(jsonText(reply)));
    const auto results = TestSupport::runTask(backend->search(u" abba "_s, 7, {}));
    EXPECT_EQ(results.artists.size(), 1);
    EXPECT_TRUE(results.albums.isEmpty());
    EXPECT_EQ(results.tracks.size(), 1);
    const auto request = server.requestsOf(u"music/search"_s).constFirst();
    EXPECT_EQ(argument(request, u"search_query"_s), MAJSON(u"abba"_s));
    EXPECT_EQ(argument(request, u"limit"_s), MAJSON(7));
    EXPECT_EQ(argument(request, u"media_types"_s),
              MAJSON::array({MAJSON(u"artist"_s), MAJSON(u"album"_s), MAJSON(u"track"_s)}));
    EXPECT_EQ(argument(request, u"providers"_s), MAJSON::array({MAJSON(u"library"_s)}));
}

TEST_F(BackendLibraryTest, PlaylistsWaitForTheCommandList)
{
    // Counts the HTTP fetches of the command list.
    const auto fetched = [&] {
        qsizetype count = 0;
        for (const auto& request : server.httpRequests())
            count += request.path == "/api-docs/commands.json";
        return count;
    };
    // Waits for SetUp's connection to fetch the list once, then reconnects with the next list
    // held.
    ASSERT_TRUE(spinUntil([&] { return fetched() == 1; }));
    TestSupport::runTask(backend->disconnect({}));
    auto list = FakeHTTPResponder::json(R"([{"command":"music/playlists/move_playlist_track"}])");
    list.hold = true;
    server.http().enqueue("/api-docs/commands.json", list);
    connectNow();
    server.script(u"music/playlists/library_items"_s,
                  Script::result(jsonText(QJsonArray{playlist(u"1"_s, u"Mine"_s, {{"is_editable", true}})})));
    server.script(u"music/playlists/count"_s, Script::result(u"1"_s));
    Started<MusicBackendKit::Page<MusicBackendKit::LibraryPlaylist>> listing(backend->playlists({0, 10}, {}));
    // While the list is held, 30 ms of spinning sends no request, so the playlist listing waits
    // for it.
    ASSERT_TRUE(spinUntil([&] { return server.http().heldCount() == 1; }));
    NetworkTestSupport::spinFor(30);
    EXPECT_TRUE(server.requests.isEmpty());
    server.http().releaseHeld();
    ASSERT_TRUE(listing.waitDone());
    const auto page = listing.value();
    ASSERT_EQ(page.items.size(), 1);
    // reorder is granted because the released list advertises move_playlist_track.
    EXPECT_TRUE(page.items[0].editing.contains(PlaylistEditing::reorder));
}

// Silenced commands are never answered. The three requests are the playlist tracks, the artist
// listing and the artist count. The listing fails as unreachable between 14 and 16 s; the playlist
// tracks stay pending until 59 s (14 + 2 + 43) and fail by 61 s.
TEST_F(BackendLibraryTest, PlaylistTracksWaitSixtySecondsOthersFifteen)
{
    server.script(u"music/playlists/playlist_tracks"_s, Script::silence());
    server.script(u"music/artists/library_items"_s, Script::silence());
    server.script(u"music/artists/count"_s, Script::result(u"1"_s));
    Started<QList<MusicBackendKit::LibraryTrack>> slow(
        backend->tracksOfPlaylist(MediaID(MediaKind::playlist, u"library://playlist/1"_s), {}));
    Started<MusicBackendKit::Page<MusicBackendKit::LibraryArtist>> quick(backend->artists({0, 10}, {}));
    ASSERT_TRUE(spinUntil([&] { return server.requests.size() == 3; }));
    advanceServing(14s);
    EXPECT_FALSE(quick.done());
    advanceServing(2s);
    ASSERT_TRUE(quick.waitDone());
    EXPECT_EQ(NetworkTestSupport::failureAs<MusicBackendError>(quick.failure())->kind(), MusicBackendError::Kind::unreachable);
    advanceServing(43s);
    EXPECT_FALSE(slow.done());
    advanceServing(2s);
    ASSERT_TRUE(slow.waitDone());
    EXPECT_EQ(NetworkTestSupport::failureAs<MusicBackendError>(slow.failure())->kind(), MusicBackendError::Kind::unreachable);
}

// Sizes map as 200 to 256, 80 to 80, 1025 to 0 and 0 to 80, and no authorization header is sent.
// The id is percent-encoded, ids with dot segments are rejected without a request, and the HTTP
// status decides the outcome.
TEST_F(BackendLibraryTest, ArtworkComesFromTheImageProxy)
{
    server.images.insert(u"abc"_s, QByteArray("PNG"));
    server.images.insert(u"a b?c#d"_s, QByteArray("odd"));
    const struct {
        qint64 maxPixels;
        QByteArray path;
    } sizes[] = {{200, "/imageproxy/abc?size=256"}, {80, "/imageproxy/abc?size=80"},
                 {1025, "/imageproxy/abc?size=0"},  {0, "/imageproxy/abc?size=80"}};
    for (const auto& row : sizes) {
        EXPECT_EQ(TestSupport::runTask(backend->artwork(MusicBackendKit::ArtworkRef(u"abc"_s), row.maxPixels, {})),
                  QByteArray("PNG"));
        EXPECT_EQ(server.httpRequests().constLast().path, row.path);
        EXPECT_FALSE(server.httpRequests().constLast().headers.contains("authorization"));
    }
    EXPECT_EQ(TestSupport::runTask(backend->artwork(MusicBackendKit::ArtworkRef(u"a b?c#d"_s), 200, {})), QByteArray("odd"));
    // A space, ? and # in the id are encoded as %20, %3F and %23 inside the path.
    EXPECT_EQ(server.httpRequests().constLast().path, QByteArray("/imageproxy/a%20b%3Fc%23d?size=256"));

    const qsizetype before = server.httpRequests().size();
    for (const QString& id : {u"../api"_s, u"x/./y"_s, u".."_s})
        EXPECT_EQ(backendFailure(backend->artwork(MusicBackendKit::ArtworkRef(id), 200, {})),
                  MusicBackendError::backend(u"The Music Assistant address is not valid."_s));
    // The rejected ids sent nothing over HTTP.
    EXPECT_EQ(server.httpRequests().size(), before);

    const struct {
        int status;
        std::optional<MusicBackendError> expected;
    } statuses[] = {
        {204, std::nullopt},
        {400, MusicBackendError::backend(u"Music Assistant refused the artwork size."_s)},
        {404, MusicBackendError::unsupported(BackendCapabilities::artwork)},
        {500, MusicBackendError::backend(u"Music Assistant could not provide the artwork."_s)},
    };
    // Each row queues a one-off response for /imageproxy/s. 204 counts as success, 404 as
    // unsupported artwork, and 400 and 500 as distinct backend errors.
    for (const auto& row : statuses) {
        FakeHTTPResponder::Response response;
        response.status = row.status;
        server.http().enqueue("/imageproxy/s", response);
        EXPECT_EQ(backendFailure(backend->artwork(MusicBackendKit::ArtworkRef(u"s"_s), 80, {})), row.expected) << row.status;
    }
}

// One stalled response is queued for each of the two requests below. The first fails as
// unreachable between 14 and 16 s, and the second ends as a cancellation.
TEST_F(BackendLibraryTest, AStalledArtworkFailsAtFifteenSecondsOrWhenCancelled)
{
    FakeHTTPResponder::Response stalled;
    stalled.stall = true;
    server.http().enqueue("/imageproxy/s", stalled);
    server.http().enqueue("/imageproxy/s", stalled);
    Started<QByteArray> slow(backend->artwork(MusicBackendKit::ArtworkRef(u"s"_s), 80, {}));
    ASSERT_TRUE(spinUntil([&] { return server.httpRequests().constLast().path.startsWith("/imageproxy/s"); }));
    advanceServing(14s);
    EXPECT_FALSE(slow.done());
    advanceServing(2s);
    ASSERT_TRUE(slow.waitDone());
    EXPECT_EQ(NetworkTestSupport::failureAs<MusicBackendError>(slow.failure()),
              MusicBackendError::unreachable(u"Can't reach the Music Assistant server."_s));

    Support::CancellationSource cancel;
    Started<QByteArray> cancelled(backend->artwork(MusicBackendKit::ArtworkRef(u"s"_s), 80, cancel.token()));
    const qsizetype before = server.httpRequests().size();
    // Cancelling only after the request reaches the server means the cancellation interrupts a
    // fetch already in flight.
    ASSERT_TRUE(spinUntil([&] { return server.httpRequests().size() > before; }));
    cancel.cancel();
    ASSERT_TRUE(cancelled.waitDone());
    EXPECT_TRUE(NetworkTestSupport::isCancellation(cancelled.failure()));

    TestSupport::runTask(backend->disconnect({}));
    // Once disconnected, artwork fails as notConnected.
    EXPECT_EQ(backendFailure(backend->artwork(MusicBackendKit::ArtworkRef(u"s"_s), 80, {})), MusicBackendError::notConnected());
}
