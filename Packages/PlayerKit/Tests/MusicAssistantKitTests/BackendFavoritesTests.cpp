// Favourites against the scripted server: marking and unmarking, marking what an output plays,
// counts, and the favourite listings with their concurrent counts.
#include "BackendFixture.h"

#include "MusicAssistantKit/MARequest.h"

using namespace Qt::Literals::StringLiterals;
using namespace NetworkTestSupport::MusicAssistantJSON;
using MusicAssistantKit::MAJSON;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::OutputDevice;
using MusicBackendKit::PlaylistEditing;
using NetworkTestSupport::FakeHTTPResponder;
using NetworkTestSupport::Started;
using NetworkTestSupport::spinUntil;

class BackendFavoritesTest : public BackendTest {
protected:
    static QString favoriteItems(const QString& kind, int count)
    {
        QJsonArray items;
        for (int index = 0; index < count; ++index)
            items.append(item(kind, QString::number(index), u"Name %1"_s.arg(index), {{"favorite", true}}));
        return jsonText(items);
    }

    // Connects to a server whose command list holds `command` alone, once the backend knows it.
    void offerCommand(const QString& command)
    {
        server.commandList = u"[{\"command\":\"%1\"}]"_s.arg(command).toUtf8();
        connectNow();
        ASSERT_TRUE(spinUntil([&] { return backend->supports(command); }));
    }
};

TEST_F(BackendFavoritesTest, MarkingSendsTheRawValueAndUnmarkingTheLibraryID)
{
    connectNow();
    server.script(u"music/favorites/add_item"_s, Script::result(u"null"_s));
    server.script(u"music/favorites/remove_item"_s, Script::result(u"null"_s));
    TestSupport::runTask(backend->setFavorite(MediaID(MediaKind::artist, u"tidal://album/77"_s), true, {}));
    TestSupport::runTask(backend->setFavorite(MediaID(MediaKind::track, u"library://album/42"_s), false, {}));
    // Connecting adds nothing to server.requests, so the two favourite commands are the whole log.
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[0].command, u"music/favorites/add_item"_s);
    EXPECT_EQ(server.requests[0].args, MAJSON::object({{u"item"_s, u"tidal://album/77"_s}}));
    EXPECT_EQ(server.requests[1].command, u"music/favorites/remove_item"_s);
    EXPECT_EQ(server.requests[1].args,
              MAJSON::object({{u"library_item_id"_s, u"42"_s}, {u"media_type"_s, u"album"_s}}));
}

TEST_F(BackendFavoritesTest, OnlyLibraryItemsAreUnmarkedConnectedOrNot)
{
    // One expected refusal is shared by every malformed id in both rounds.
    const auto refusal = MusicBackendError::backend(Backend::unfavoriteNeedsLibraryText);
    // The first round runs disconnected and still gets the refusal, not notConnected, so the
    // library-URI check comes before the connection check.
    for (bool connected : {false, true}) {
        if (connected)
            connectNow();
        // The cases are another scheme, a capitalised scheme, no scheme at all, the plural path
        // "albums" and an empty id after the slash. Each of them is refused.
        for (const QString& raw : {u"tidal://album/1"_s, u"Library://album/1"_s, u"abc"_s, u"library://albums/1"_s,
                                   u"library://album/"_s}) {
            SCOPED_TRACE(raw.toStdString());
            EXPECT_EQ(backendFailure(backend->setFavorite(MediaID(MediaKind::album, raw), false, {})), refusal);
        }
    }
    // The refusal is decided locally, so neither round reaches the server.
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(BackendFavoritesTest, MarkingOrUnmarkingWhileDisconnectedIsNotConnected)
{
    // The id is a valid library URI, so the missing connection is the only reason left to fail.
    const MediaID item(MediaKind::album, u"library://album/1"_s);
    EXPECT_EQ(backendFailure(backend->setFavorite(item, true, {})), MusicBackendError::notConnected());
    EXPECT_EQ(backendFailure(backend->setFavorite(item, false, {})), MusicBackendError::notConnected());
}

// thisMacID resolves through players/all to the server player whose sendspin output protocol
// carries the local client ID. Any other ID is looked up with players/get, and a null reply there
// means the output is unknown.
TEST_F(BackendFavoritesTest, TheCurrentTrackIsMarkedOnTheOutputsServerPlayer)
{
    server.script(u"players/all"_s,
                  Script::result(jsonText(QJsonArray{
                      player(u"sendspin-7"_s, {{"output_protocols", QJsonArray{sendspinProtocol(u"mac-client"_s)}}})})));
    server.script(u"players/get"_s, u"player_id"_s, u"kitchen"_s, Script::result(jsonText(player(u"kitchen"_s))));
    server.script(u"players/get"_s, u"player_id"_s, u"nowhere"_s, Script::result(u"null"_s));
    server.script(u"players/add_currently_playing_to_favorites"_s, Script::result(u"null"_s));
    connectNow();
    // The client ID is set after connecting. It is what maps OutputDevice::thisMacID() to
    // "sendspin-7" in the players/all reply above.
    backend->setLocalSendspinClientID(u"mac-client"_s);
    TestSupport::runTask(backend->favoriteCurrentTrack(OutputDevice::thisMacID(), {}));
    TestSupport::runTask(backend->favoriteCurrentTrack(OutputDevice::ID(u"kitchen"_s), {}));
    // The unknown output fails before the favourite command is sent, which is why only two such
    // requests are logged.
    EXPECT_EQ(backendFailure(backend->favoriteCurrentTrack(OutputDevice::ID(u"nowhere"_s), {})),
              MusicBackendError::unknownOutput(OutputDevice::ID(u"nowhere"_s)));
    const auto sent = server.requestsOf(u"players/add_currently_playing_to_favorites"_s);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].args, MAJSON::object({{u"player_id"_s, u"sendspin-7"_s}}));
    EXPECT_EQ(sent[1].args, MAJSON::object({{u"player_id"_s, u"kitchen"_s}}));
}

// A server error 12 "Invalid command" surfaces as unsupported with empty capabilities, and it also
// drops the command from what supports() reports.
TEST_F(BackendFavoritesTest, AnUnsupportedCommandIsForgotten)
{
    // The command is offered first, so that supports() starts out true and the final false shows
    // it was forgotten.
    offerCommand(u"players/add_currently_playing_to_favorites"_s);
    server.script(u"players/get"_s, u"player_id"_s, u"kitchen"_s, Script::result(jsonText(player(u"kitchen"_s))));
    server.script(u"players/add_currently_playing_to_favorites"_s, Script::error(12, u"Invalid command"_s));
    EXPECT_EQ(backendFailure(backend->favoriteCurrentTrack(OutputDevice::ID(u"kitchen"_s), {})),
              MusicBackendError::unsupported(BackendCapabilities()));
    EXPECT_FALSE(backend->supports(u"players/add_currently_playing_to_favorites"));
}

TEST_F(BackendFavoritesTest, CountsAreIntegersAskedEveryTime)
{
    connectNow();
    // One script answers both calls, and two requests are logged, so the count is never cached.
    server.script(u"music/radios/count"_s, Script::result(u"7"_s));
    EXPECT_EQ(TestSupport::runTask(backend->favoriteCount(MediaKind::radio, {})), 7);
    EXPECT_EQ(TestSupport::runTask(backend->favoriteCount(MediaKind::radio, {})), 7);
    const auto sent = server.requestsOf(u"music/radios/count"_s);
    ASSERT_EQ(sent.size(), 2);
    // Radio favourites are counted through music/radios/count, with favorite_only set to true.
    EXPECT_EQ(sent[0].args, MAJSON::object({{u"favorite_only"_s, true}}));
    const auto unreadable = MusicBackendError::backend(u"The Music Assistant server's answer could not be read."_s);
    // A fraction, a JSON string and null each fail as unreadable; none of them is rounded or
    // converted.
    for (const QString& reply : {u"7.5"_s, u"\"7\""_s, u"null"_s}) {
        server.script(u"music/albums/count"_s, Script::result(reply));
        EXPECT_EQ(backendFailure(backend->favoriteCount(MediaKind::album, {})), unreadable) << reply.toStdString();
    }
}

TEST_F(BackendFavoritesTest, APageAsksForItemsAndCountTogether)
{
    connectNow();
    // Held replies stay unanswered until releaseHeld. heldCount reaching 2 therefore proves that
    // the listing and the count were both sent before either one was answered.
    server.script(u"music/tracks/library_items"_s, Script::held(favoriteItems(u"track"_s, 50)));
    server.script(u"music/tracks/count"_s, Script::held(u"50"_s));
    Started<MusicBackendKit::Page<MusicBackendKit::LibraryTrack>> page(backend->favoriteTracks({0, 50}, {}));
    ASSERT_TRUE(spinUntil([&] { return server.heldCount() == 2; }));
    server.releaseHeld();
    ASSERT_TRUE(page.waitDone());
    EXPECT_EQ(page.value().items.size(), 50);
    EXPECT_EQ(page.value().total, 50);
    // 50 items from offset 0 reach the total of 50, so there is no next page.
    EXPECT_FALSE(page.value().nextOffset);
    EXPECT_EQ(server.requestsOf(u"music/tracks/library_items"_s)[0].args,
              MAJSON::object({{u"favorite"_s, true}, {u"limit"_s, 50}, {u"offset"_s, 0}, {u"order_by"_s, u"sort_name"_s}}));
    EXPECT_EQ(server.requestsOf(u"music/tracks/count"_s)[0].args, MAJSON::object({{u"favorite_only"_s, true}}));

    // A failed count leaves the total open; a full page then has a next page.
    server.script(u"music/tracks/library_items"_s, Script::result(favoriteItems(u"track"_s, 50)));
    server.script(u"music/tracks/count"_s, Script::error(5));
    const auto open = TestSupport::runTask(backend->favoriteTracks({0, 50}, {}));
    // With no total, paging depends on fullness: 50 items for a limit of 50 give a next offset of
    // 0 + 50 = 50.
    EXPECT_FALSE(open.total);
    EXPECT_EQ(open.nextOffset, 50);
    server.script(u"music/tracks/library_items"_s, Script::result(u"[]"_s));
    // An empty page at offset 50 ends paging even though the total is still unknown.
    EXPECT_FALSE(TestSupport::runTask(backend->favoriteTracks({50, 50}, {})).nextOffset);
    // No count is cached: every page asked again.
    EXPECT_EQ(server.requestsOf(u"music/tracks/count"_s).size(), 3);
}

// The page fails whenever the listing fails, even when the count succeeds. An error reply reads as
// "reported an error", and an object in place of an array reads as "could not be read".
TEST_F(BackendFavoritesTest, AFailedItemRequestFailsThePage)
{
    connectNow();
    server.script(u"music/albums/library_items"_s, Script::error(5, u"boom"_s));
    server.script(u"music/albums/count"_s, Script::result(u"3"_s));
    EXPECT_EQ(backendFailure(backend->favoriteAlbums({0, 10}, {})),
              MusicBackendError::backend(u"The Music Assistant server reported an error."_s));
    server.script(u"music/artists/library_items"_s, Script::result(u"{}"_s));
    server.script(u"music/artists/count"_s, Script::result(u"3"_s));
    EXPECT_EQ(backendFailure(backend->favoriteArtists({0, 10}, {})),
              MusicBackendError::backend(u"The Music Assistant server's answer could not be read."_s));
}

// Favourite playlists are fetched while the command list is still held. Until it arrives, an
// editable playlist gets addRemove but not reorder; once the list advertises move_playlist_track,
// reorder appears.
TEST_F(BackendFavoritesTest, FavouritePlaylistsDoNotWaitForTheCommandList)
{
    auto list = FakeHTTPResponder::json(R"([{"command":"music/playlists/move_playlist_track"}])");
    list.hold = true;
    server.http().enqueue("/api-docs/commands.json", list);
    connectNow();
    // This confirms the commands.json fetch is in flight and held before the listing is asked for.
    ASSERT_TRUE(spinUntil([&] { return server.http().heldCount() == 1; }));
    server.script(u"music/playlists/library_items"_s,
                  Script::result(jsonText(QJsonArray{playlist(u"1"_s, u"Mine"_s, {{"is_editable", true}})})));
    server.script(u"music/playlists/count"_s, Script::result(u"1"_s));
    const auto during = TestSupport::runTask(backend->favoritePlaylists({0, 10}, {}));
    ASSERT_EQ(during.items.size(), 1);
    EXPECT_TRUE(during.items[0].editing.contains(PlaylistEditing::addRemove));
    EXPECT_FALSE(during.items[0].editing.contains(PlaylistEditing::reorder));
    server.http().releaseHeld();
    // Waits until the released list has been processed, since that happens asynchronously after
    // releaseHeld.
    ASSERT_TRUE(spinUntil([&] { return backend->supports(MusicAssistantKit::MARequest::movePlaylistTrackCommand); }));
    EXPECT_TRUE(TestSupport::runTask(backend->favoritePlaylists({0, 10}, {})).items[0].editing.contains(
        PlaylistEditing::reorder));
}
