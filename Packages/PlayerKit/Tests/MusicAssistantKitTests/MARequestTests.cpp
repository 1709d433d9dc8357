// Request frames and the command table: every builder's command text and arguments (keys, JSON
// types, presence), the frame bytes, timeouts and redaction.
#include "MusicAssistantKit/MARequest.h"
#include "MusicAssistantKit/MusicAssistantToken.h"
#include "QtPrinting.h"

#include <gtest/gtest.h>

#include <QDebug>

using namespace MusicAssistantKit;
using namespace Qt::StringLiterals;
using std::chrono::seconds;

namespace {

// One table row: a built request together with the command text and argument text it must carry.
struct CommandCase {
    const char* id;
    // Built once when the table is instantiated; the test compares its command, args and timeout.
    MARequest request;
    const char* command;
    const char* args; // the arguments as the frame writes them: keys sorted, types as sent
};

// Encodes args alone, so a row's argument text can be checked without a command or message ID
// around it.
QString writtenArgs(const MARequest& request)
{
    // MAJSON::Object is filled as key-value pairs in the order args iterates them.
    MAJSON::Object members;
    for (auto it = request.args.cbegin(); it != request.args.cend(); ++it)
        members.append({it.key(), it.value()});
    // Encodes with no spaces, so a request without arguments gives exactly "{}".
    return MAJSON(members).encodedString();
}

class CommandTable : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandTable, buildsCommandAndArguments)
{
    const CommandCase& row = GetParam();
    // The command text must match exactly, slash-separated path included.
    EXPECT_EQ(row.request.command, QString::fromUtf8(row.command));
    // Keys absent from args do not appear in the text, so each row also checks which optional
    // arguments are left out.
    EXPECT_EQ(writtenArgs(row.request), QString::fromUtf8(row.args));
    // Only the playlist tracks command carries a timeout, of 60 seconds; every other row must have
    // none.
    if (row.request.command == u"music/playlists/playlist_tracks")
        EXPECT_EQ(row.request.timeout, seconds(60));
    else
        EXPECT_FALSE(row.request.timeout);
}

// Shared item ID and provider, which show up in the expected texts as "i" and "p".
const QString id = u"i"_s;
const QString provider = u"p"_s;

// Kinds become plural path segments: album gives music/albums, radio gives music/radios. Unset
// options are left out rather than sent as null or false: no order_by for nullopt, no
// album_artists_only for false, no provider, start_item or empty member lists. Yet in_library_only
// is sent even when false, search always sends providers ["library"] and even an empty
// media_types, and favoriteLibraryItems adds order_by "sort_name". The update value
// 9007199254740993 is 2^53 + 1, which a double cannot hold, so its row checks the integer passes
// through unrounded.
INSTANTIATE_TEST_SUITE_P(Table, CommandTable, testing::Values(
    // Connection and server
    CommandCase{"auth", MARequest::auth(MusicAssistantToken(u"secret"_s)), "auth", R"({"token":"secret"})"},
    CommandCase{"info", MARequest::info(), "info", "{}"},
    CommandCase{"time", MARequest::time(), "time", "{}"},
    CommandCase{"providers", MARequest::providers(u"music"_s), "providers", R"({"provider_type":"music"})"},
    // Library
    CommandCase{"libraryItemsPlain", MARequest::libraryItems(MAMediaKind::album, 100, 0, std::nullopt, false),
                "music/albums/library_items", R"({"limit":100,"offset":0})"},
    CommandCase{"libraryItemsOrderedAlbumArtists",
                MARequest::libraryItems(MAMediaKind::artist, 50, 150, u"sort_name"_s, true),
                "music/artists/library_items",
                R"({"album_artists_only":true,"limit":50,"offset":150,"order_by":"sort_name"})"},
    CommandCase{"libraryItemsRadio", MARequest::libraryItems(MAMediaKind::radio, 100, 0, u"sort_name"_s, false),
                "music/radios/library_items", R"({"limit":100,"offset":0,"order_by":"sort_name"})"},
    CommandCase{"countAlbumArtists", MARequest::count(MAMediaKind::artist, true), "music/artists/count",
                R"({"album_artists_only":true})"},
    CommandCase{"countPlain", MARequest::count(MAMediaKind::radio, false), "music/radios/count", "{}"},
    CommandCase{"favoriteLibraryItems", MARequest::favoriteLibraryItems(MAMediaKind::track, 25, 5),
                "music/tracks/library_items",
                R"({"favorite":true,"limit":25,"offset":5,"order_by":"sort_name"})"},
    CommandCase{"favoriteCount", MARequest::favoriteCount(MAMediaKind::playlist), "music/playlists/count",
                R"({"favorite_only":true})"},
    CommandCase{"get", MARequest::get(MAMediaKind::playlist, id, provider), "music/playlists/get",
                R"({"item_id":"i","provider_instance_id_or_domain":"p"})"},
    CommandCase{"artistAlbums", MARequest::artistAlbums(id, provider), "music/artists/artist_albums",
                R"({"item_id":"i","provider_instance_id_or_domain":"p"})"},
    CommandCase{"albumTracksFalse", MARequest::albumTracks(id, provider, false), "music/albums/album_tracks",
                R"({"in_library_only":false,"item_id":"i","provider_instance_id_or_domain":"p"})"},
    CommandCase{"albumTracksTrue", MARequest::albumTracks(id, provider, true), "music/albums/album_tracks",
                R"({"in_library_only":true,"item_id":"i","provider_instance_id_or_domain":"p"})"},
    CommandCase{"playlistTracks", MARequest::playlistTracks(id, provider), "music/playlists/playlist_tracks",
                R"({"item_id":"i","provider_instance_id_or_domain":"p"})"},
    CommandCase{"itemByURI", MARequest::itemByURI(u"library://track/1"_s), "music/item_by_uri",
                R"({"uri":"library://track/1"})"},
    CommandCase{"searchKinds", MARequest::search(u"q"_s, {MAMediaKind::track, MAMediaKind::artist}, 20),
                "music/search",
                R"({"limit":20,"media_types":["track","artist"],"providers":["library"],"search_query":"q"})"},
    CommandCase{"searchNoKinds", MARequest::search(u""_s, {}, 5), "music/search",
                R"({"limit":5,"media_types":[],"providers":["library"],"search_query":""})"},
    CommandCase{"removeLibraryItem", MARequest::removeLibraryItem(MAMediaKind::album, u"7"_s),
                "music/library/remove_item", R"({"library_item_id":"7","media_type":"album"})"},
    // Recommendations, favourites and radio
    CommandCase{"recommendations", MARequest::recommendations(), "music/recommendations", "{}"},
    CommandCase{"recommendationItems", MARequest::recommendationItems(provider, id),
                "music/recommendations/items", R"({"item_id":"i","provider":"p"})"},
    CommandCase{"addFavorite", MARequest::addFavorite(u"library://album/1"_s), "music/favorites/add_item",
                R"({"item":"library://album/1"})"},
    CommandCase{"removeFavorite", MARequest::removeFavorite(MAMediaKind::track, u"3"_s),
                "music/favorites/remove_item", R"({"library_item_id":"3","media_type":"track"})"},
    CommandCase{"addCurrentlyPlayingToFavorites", MARequest::addCurrentlyPlayingToFavorites(u"pl"_s),
                "players/add_currently_playing_to_favorites", R"({"player_id":"pl"})"},
    CommandCase{"addRadio", MARequest::addRadio(u"http://r"_s, u"R"_s), "builtin/add_radio",
                R"({"name":"R","url":"http://r"})"},
    // Players
    CommandCase{"playersAll", MARequest::playersAll(), "players/all", "{}"},
    CommandCase{"player", MARequest::player(u"pl"_s), "players/get", R"({"player_id":"pl"})"},
    CommandCase{"playerPlayPause", MARequest::playerCommand(MAPlayerCommand::playPause, u"pl"_s),
                "players/cmd/play_pause", R"({"player_id":"pl"})"},
    CommandCase{"playerStop", MARequest::playerCommand(MAPlayerCommand::stop, u"pl"_s), "players/cmd/stop",
                R"({"player_id":"pl"})"},
    CommandCase{"seek", MARequest::seek(u"pl"_s, 42), "players/cmd/seek", R"({"player_id":"pl","position":42})"},
    CommandCase{"volumeSet", MARequest::volumeSet(u"pl"_s, 75), "players/cmd/volume_set",
                R"({"player_id":"pl","volume_level":75})"},
    CommandCase{"volumeMute", MARequest::volumeMute(u"pl"_s, true), "players/cmd/volume_mute",
                R"({"muted":true,"player_id":"pl"})"},
    CommandCase{"shuffle", MARequest::shuffle(u"pl"_s, false), "players/cmd/shuffle",
                R"({"player_id":"pl","shuffle_enabled":false})"},
    CommandCase{"repeatOne", MARequest::repeat(u"pl"_s, MARepeatMode::one), "players/cmd/repeat",
                R"({"player_id":"pl","repeat_mode":"one"})"},
    CommandCase{"setMembersNone", MARequest::setMembers(u"t"_s, {}, {}), "players/cmd/set_members",
                R"({"target_player":"t"})"},
    CommandCase{"setMembersAddOnly", MARequest::setMembers(u"t"_s, {u"a"_s, u"b"_s}, {}), "players/cmd/set_members",
                R"({"player_ids_to_add":["a","b"],"target_player":"t"})"},
    CommandCase{"setMembersRemoveOnly", MARequest::setMembers(u"t"_s, {}, {u"c"_s}), "players/cmd/set_members",
                R"({"player_ids_to_remove":["c"],"target_player":"t"})"},
    CommandCase{"setMembersBoth", MARequest::setMembers(u"t"_s, {u"a"_s}, {u"c"_s}), "players/cmd/set_members",
                R"({"player_ids_to_add":["a"],"player_ids_to_remove":["c"],"target_player":"t"})"},
    // Queues
    CommandCase{"queuesAll", MARequest::queuesAll(), "player_queues/all", "{}"},
    CommandCase{"queue", MARequest::queue(u"q"_s), "player_queues/get", R"({"queue_id":"q"})"},
    CommandCase{"activeQueue", MARequest::activeQueue(u"pl"_s), "player_queues/get_active_queue",
                R"({"player_id":"pl"})"},
    CommandCase{"queueItems", MARequest::queueItems(u"q"_s, 100, 200), "player_queues/items",
                R"({"limit":100,"offset":200,"queue_id":"q"})"},
    CommandCase{"playMediaReplaceNext",
                MARequest::playMedia(u"q"_s, {u"library://track/1"_s}, MAQueueOption::replaceNext, std::nullopt),
                "player_queues/play_media", R"({"media":["library://track/1"],"option":"replace_next","queue_id":"q"})"},
    CommandCase{"playMediaStartItem", MARequest::playMedia(u"q"_s, {}, MAQueueOption::play, u"library://track/2"_s),
                "player_queues/play_media", R"({"media":[],"option":"play","queue_id":"q","start_item":"library://track/2"})"},
    CommandCase{"queuePlayIndex", MARequest::queuePlayIndex(u"q"_s, 3), "player_queues/play_index",
                R"({"index":3,"queue_id":"q"})"},
    CommandCase{"queueNext", MARequest::queueNext(u"q"_s), "player_queues/next", R"({"queue_id":"q"})"},
    CommandCase{"queuePrevious", MARequest::queuePrevious(u"q"_s), "player_queues/previous", R"({"queue_id":"q"})"},
    CommandCase{"queueClear", MARequest::queueClear(u"q"_s), "player_queues/clear", R"({"queue_id":"q"})"},
    CommandCase{"queueDeleteItem", MARequest::queueDeleteItem(u"q"_s, u"qi"_s), "player_queues/delete_item",
                R"({"item_id_or_index":"qi","queue_id":"q"})"},
    CommandCase{"queueMoveItemBack", MARequest::queueMoveItem(u"q"_s, u"qi"_s, -1), "player_queues/move_item",
                R"({"pos_shift":-1,"queue_id":"q","queue_item_id":"qi"})"},
    CommandCase{"queueSaveAsPlaylist", MARequest::queueSaveAsPlaylist(u"q"_s, u"Mix"_s),
                "player_queues/save_as_playlist", R"({"name":"Mix","queue_id":"q"})"},
    CommandCase{"transferQueue", MARequest::transferQueue(u"a"_s, u"b"_s, true), "player_queues/transfer",
                R"({"auto_play":true,"source_queue_id":"a","target_queue_id":"b"})"},
    // Playlists
    CommandCase{"createPlaylistNoProvider", MARequest::createPlaylist(u"N"_s, std::nullopt),
                "music/playlists/create_playlist", R"({"name":"N"})"},
    CommandCase{"createPlaylistProvider", MARequest::createPlaylist(u"N"_s, u"spotify"_s),
                "music/playlists/create_playlist", R"({"name":"N","provider_instance_or_domain":"spotify"})"},
    CommandCase{"updatePlaylist",
                MARequest::updatePlaylist(u"7"_s, MAJSON::parse(u"{\"name\":\"x\",\"n\":9007199254740993}"_s), false),
                "music/playlists/update", R"({"item_id":"7","overwrite":false,"update":{"n":9007199254740993,"name":"x"}})"},
    CommandCase{"addPlaylistTracksEmpty", MARequest::addPlaylistTracks(u"7"_s, {}),
                "music/playlists/add_playlist_tracks", R"({"db_playlist_id":"7","uris":[]})"},
    CommandCase{"addPlaylistTracks", MARequest::addPlaylistTracks(u"7"_s, {u"u1"_s, u"u2"_s}),
                "music/playlists/add_playlist_tracks", R"({"db_playlist_id":"7","uris":["u1","u2"]})"},
    CommandCase{"removePlaylistTracks", MARequest::removePlaylistTracks(u"7"_s, {4, 0, 2}),
                "music/playlists/remove_playlist_tracks", R"({"db_playlist_id":"7","positions_to_remove":[4,0,2]})"},
    CommandCase{"removePlaylistTracksEmpty", MARequest::removePlaylistTracks(u"7"_s, {}),
                "music/playlists/remove_playlist_tracks", R"({"db_playlist_id":"7","positions_to_remove":[]})"},
    CommandCase{"movePlaylistTrack", MARequest::movePlaylistTrack(u"7"_s, 1, 5),
                "music/playlists/move_playlist_track", R"({"db_playlist_id":"7","from_position":1,"to_position":5})"},
    CommandCase{"exportPlaylist", MARequest::exportPlaylist(u"7"_s), "music/playlists/export_playlist",
                R"({"db_playlist_id":"7"})"},
    CommandCase{"importPlaylist", MARequest::importPlaylist(u"#EXTM3U\n"_s, true),
                "music/playlists/import_playlist", R"({"library_matching":true,"m3u_data":"#EXTM3U\n"})"}),
    [](const auto& info) { return std::string(info.param.id); });

TEST(RequestFrame, writesArgsCommandAndMessageIDInKeyOrder)
{
    // The frame wraps args, command and the given message ID with keys in sorted order and no
    // spaces; empty args still appear as {}.
    EXPECT_EQ(MARequest::playersAll().encodedFrame(u"5"_s),
              uR"({"args":{},"command":"players/all","message_id":"5"})"_s);
    // The message ID is written as the string it is given, here "12", not as a number.
    EXPECT_EQ(MARequest::libraryItems(MAMediaKind::album, 100, 0, std::nullopt, false).encodedFrame(u"12"_s),
              uR"({"args":{"limit":100,"offset":0},"command":"music/albums/library_items","message_id":"12"})"_s);
}

TEST(RequestFrame, updatePlaylistKeepsTheGivenValue)
{
    // An object with keys out of sorted order and a null member.
    const MAJSON playlist = MAJSON::object({{u"b"_s, 1.5}, {u"a"_s, MAJSON()}});
    // The update argument compares equal to the value passed in, null member included.
    EXPECT_EQ(MARequest::updatePlaylist(u"7"_s, playlist, true).args.value(u"update"_s), playlist);
}

TEST(RequestConstants, movePlaylistTrackCommandNamesTheBuildersCommand)
{
    // The public constant and the builder must name one command text, so either can be compared
    // against a request.
    EXPECT_EQ(MARequest::movePlaylistTrack(u"p"_s, 0, 1).command, MARequest::movePlaylistTrackCommand);
}

TEST(RequestEquality, isMemberwise)
{
    // Equal builder calls give equal requests and, for the same seed, equal hashes.
    EXPECT_EQ(MARequest::queue(u"q"_s), MARequest::queue(u"q"_s));
    EXPECT_EQ(qHash(MARequest::queue(u"q"_s), 4), qHash(MARequest::queue(u"q"_s), 4));
    // A different argument value alone makes requests unequal.
    EXPECT_NE(MARequest::queue(u"q"_s), MARequest::queue(u"r"_s));
    MARequest timed = MARequest::queue(u"q"_s);
    // The timeout counts in equality: the same command and args with a one-second timeout differ.
    timed.timeout = seconds(1);
    EXPECT_NE(timed, MARequest::queue(u"q"_s));
}

TEST(RequestRedaction, describesAuthWithoutItsToken)
{
    // A distinctive token text, so its presence in the frame below is easy to find.
    const MusicAssistantToken token(u"very-secret-token"_s);
    const MARequest auth = MARequest::auth(token);
    // The auth description names only the command and hides the token.
    EXPECT_EQ(auth.description(), u"auth(redacted)"_s);
    // Other requests describe themselves by command alone, so the search query stays out of the
    // text.
    EXPECT_EQ(MARequest::search(u"my query"_s, {}, 5).description(), u"music/search"_s);

    QString logged;
    // QDebug streams the request and the token through the same redacted texts.
    QDebug(&logged) << auth << token;
    // QDebug appends a space after each item, hence the trim and the single space between the two
    // texts.
    EXPECT_EQ(logged.trimmed(), u"auth(redacted) MusicAssistantToken(redacted)"_s);
    EXPECT_EQ(token.description(), u"MusicAssistantToken(redacted)"_s);
    // Redaction covers descriptions only; the encoded frame still carries the token, since auth
    // sends it.
    EXPECT_TRUE(auth.encodedFrame(u"1"_s).contains(u"very-secret-token"));
}

TEST(MusicAssistantTokenValue, isEqualAndHashedByItsText)
{
    // The raw value keeps surrounding spaces; the token text is not trimmed.
    EXPECT_EQ(MusicAssistantToken(u" a "_s).rawValue(), u" a "_s);
    // Equality and hashing follow the token text alone.
    EXPECT_EQ(MusicAssistantToken(u"a"_s), MusicAssistantToken(u"a"_s));
    EXPECT_NE(MusicAssistantToken(u"a"_s), MusicAssistantToken(u"b"_s));
    EXPECT_EQ(qHash(MusicAssistantToken(u"a"_s), 3), qHash(MusicAssistantToken(u"a"_s), 3));
}

TEST(RequestEnumerations, comeFromExactRawTextsOnly)
{
    // Parsing takes only the exact wire text; anything else gives no value.
    EXPECT_EQ(fromRawValue<MAQueueOption>(u"replace_next"), MAQueueOption::replaceNext);
    EXPECT_FALSE(fromRawValue<MAQueueOption>(u"Replace"));
    EXPECT_EQ(fromRawValue<MAPlayerCommand>(u"play_pause"), MAPlayerCommand::playPause);
    // Player commands are snake case on the wire: "play_pause" parses, "playPause" does not.
    EXPECT_FALSE(fromRawValue<MAPlayerCommand>(u"playPause"));
    EXPECT_EQ(fromRawValue<MARepeatMode>(u"all"), MARepeatMode::all);
    // A leading space is enough to make a repeat mode unreadable.
    EXPECT_FALSE(fromRawValue<MARepeatMode>(u" all"));
    // rawValue goes the other way, from enum to wire text.
    EXPECT_EQ(rawValue(MAQueueOption::add), u"add"_s);
    EXPECT_EQ(rawValue(MARepeatMode::off), u"off"_s);
}

} // namespace
