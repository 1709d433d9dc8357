/*
 * Builds every MARequest. Small helpers join a fixed command prefix to an action and add the
 * identifying argument (player_id, queue_id or db_playlist_id), and each static builder inserts
 * only the arguments it was given. encodedFrame turns a request into the JSON text sent with a
 * message ID. description and the QDebug operator show only the command, with auth shown as a
 * redacted placeholder. qHash covers command, args and timeout, the same fields the defaulted
 * equality compares.
 */
#include "MusicAssistantKit/MARequest.h"

#include "MusicAssistantKit/MusicAssistantToken.h"
#include "Support/HashCombine.h"
#include "Support/Logging.h"

#include <QDebug>

namespace MusicAssistantKit {

using namespace Qt::StringLiterals;

namespace {

using Args = QMap<QString, MAJSON>;

// Every builder ends here with no timeout; a builder that needs one sets it afterwards, as
// playlistTracks does.
MARequest request(QString command, Args args = {})
{
    return MARequest{std::move(command), std::move(args), std::nullopt};
}

// "music/" + the kind's raw text + "s" + "/" + action, e.g. "music/albums/library_items".
QString musicCommand(MAMediaKind kind, QStringView action)
{
    // The plural comes from appending "s" to the raw text, so radio with the action "count" gives
    // "music/radios/count".
    return u"music/"_s + rawValue(kind) + u"s/"_s + action.toString();
}

Args itemArgs(const QString& itemID, const QString& provider)
{
    // The item ID and its provider instance or domain, the pair that get, artistAlbums,
    // albumTracks and playlistTracks use to name an item.
    return {{u"item_id"_s, itemID}, {u"provider_instance_id_or_domain"_s, provider}};
}

MAJSON stringArray(const QStringList& texts)
{
    // Each text becomes one JSON string element. An empty list gives an empty array rather than an
    // absent argument, so setMembers checks for empty lists before calling this.
    MAJSON::Array elements;
    elements.reserve(texts.size());
    for (const QString& text : texts)
        elements.append(text);
    return MAJSON(std::move(elements));
}

MARequest playerRequest(QStringView action, const QString& playerID, Args more = {})
{
    // QMap::insert replaces any player_id already in more, so the ID parameter wins over a key the
    // caller supplied; the queue and playlist helpers below work the same way.
    more.insert(u"player_id"_s, playerID);
    return request(u"players/cmd/"_s + action.toString(), std::move(more));
}

MARequest queueRequest(QStringView action, const QString& queueID, Args more = {})
{
    more.insert(u"queue_id"_s, queueID);
    return request(u"player_queues/"_s + action.toString(), std::move(more));
}

MARequest playlistRequest(QStringView action, const QString& playlistID, Args more = {})
{
    more.insert(u"db_playlist_id"_s, playlistID);
    return request(u"music/playlists/"_s + action.toString(), std::move(more));
}

} // namespace

QString MARequest::encodedFrame(const QString& messageID) const
{
    MAJSON::Object arguments;
    arguments.reserve(args.size());
    // The args are copied entry by entry in QMap's ascending key order; the outer object then
    // carries message_id, command and args.
    for (auto it = args.cbegin(); it != args.cend(); ++it)
        arguments.append({it.key(), it.value()});
    return MAJSON::object({{u"message_id"_s, messageID},
                           {u"command"_s, command},
                           {u"args"_s, MAJSON(std::move(arguments))}})
        .encodedString();
}

QString MARequest::description() const
{
    // Only the command text is compared; args, which hold the token, are never read here.
    if (command == u"auth")
        return u"auth("_s + Support::Redacted::text() + u')';
    return command;
}

size_t qHash(const MARequest& request, size_t seed)
{
    // The argument count is mixed in first, then each key and value in QMap's key order, so the
    // hash does not depend on the order in which arguments were inserted.
    size_t hash = Support::hashFields(seed, request.command, request.args.size());
    for (auto it = request.args.cbegin(); it != request.args.cend(); ++it)
        hash = Support::hashFields(hash, it.key(), it.value());
    // The duration is reduced to its millisecond count so that hashFields receives a plain
    // optional integer.
    const std::optional<qint64> timeoutMillis
        = request.timeout ? std::optional<qint64>(request.timeout->count()) : std::nullopt;
    return Support::hashFields(hash, timeoutMillis);
}

QDebug operator<<(QDebug debug, const MARequest& request)
{
    // The saver restores the stream's quoting and spacing when it goes out of scope, so noquote
    // and nospace affect only this output.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << request.description();
    return debug;
}

// Connection and server

MARequest MARequest::auth(const MusicAssistantToken& token)
{
    // The token's raw value travels only in args, which description never shows.
    return request(u"auth"_s, {{u"token"_s, token.rawValue()}});
}

MARequest MARequest::info()
{
    return request(u"info"_s);
}

MARequest MARequest::time()
{
    return request(u"time"_s);
}

MARequest MARequest::providers(const QString& type)
{
    return request(u"providers"_s, {{u"provider_type"_s, type}});
}

// Library

MARequest MARequest::libraryItems(MAMediaKind kind, qint64 limit, qint64 offset,
                                  const std::optional<QString>& orderBy, bool albumArtistsOnly)
{
    // limit and offset are always sent; order_by goes out only when given, and album_artists_only
    // only when true, never as false.
    Args args{{u"limit"_s, limit}, {u"offset"_s, offset}};
    if (orderBy)
        args.insert(u"order_by"_s, *orderBy);
    if (albumArtistsOnly)
        args.insert(u"album_artists_only"_s, true);
    return request(musicCommand(kind, u"library_items"), std::move(args));
}

MARequest MARequest::count(MAMediaKind kind, bool albumArtistsOnly)
{
    Args args;
    // With albumArtistsOnly false the args stay empty.
    if (albumArtistsOnly)
        args.insert(u"album_artists_only"_s, true);
    return request(musicCommand(kind, u"count"), std::move(args));
}

MARequest MARequest::favoriteLibraryItems(MAMediaKind kind, qint64 limit, qint64 offset)
{
    // Favourites are listed through library_items with favorite set to true and a fixed sort_name
    // order, whereas favoriteCount uses the key favorite_only.
    return request(musicCommand(kind, u"library_items"), {{u"limit"_s, limit},
                                                          {u"offset"_s, offset},
                                                          {u"order_by"_s, u"sort_name"_s},
                                                          {u"favorite"_s, true}});
}

MARequest MARequest::favoriteCount(MAMediaKind kind)
{
    return request(musicCommand(kind, u"count"), {{u"favorite_only"_s, true}});
}

MARequest MARequest::get(MAMediaKind kind, const QString& itemID, const QString& provider)
{
    return request(musicCommand(kind, u"get"), itemArgs(itemID, provider));
}

MARequest MARequest::artistAlbums(const QString& itemID, const QString& provider)
{
    return request(u"music/artists/artist_albums"_s, itemArgs(itemID, provider));
}

MARequest MARequest::albumTracks(const QString& itemID, const QString& provider,
                                 bool inLibraryOnly)
{
    Args args = itemArgs(itemID, provider);
    // in_library_only is always sent, false included, unlike the optional flags of libraryItems.
    args.insert(u"in_library_only"_s, inLibraryOnly);
    return request(u"music/albums/album_tracks"_s, std::move(args));
}

MARequest MARequest::playlistTracks(const QString& itemID, const QString& provider)
{
    MARequest result = request(u"music/playlists/playlist_tracks"_s, itemArgs(itemID, provider));
    // The only builder that sets a timeout: the caller waits 60 seconds for this reply.
    // encodedFrame does not write the timeout into the frame.
    result.timeout = std::chrono::seconds(60);
    return result;
}

MARequest MARequest::itemByURI(const QString& uri)
{
    return request(u"music/item_by_uri"_s, {{u"uri"_s, uri}});
}

MARequest MARequest::search(const QString& query, const QList<MAMediaKind>& mediaTypes,
                            qint64 limit)
{
    QStringList kinds;
    // Each kind becomes its raw text, so [album, track] goes out as ["album","track"]; providers
    // is always the one-element array ["library"].
    for (const MAMediaKind kind : mediaTypes)
        kinds.append(rawValue(kind));
    return request(u"music/search"_s, {{u"search_query"_s, query},
                                       {u"media_types"_s, stringArray(kinds)},
                                       {u"limit"_s, limit},
                                       {u"providers"_s, stringArray({u"library"_s})}});
}

MARequest MARequest::removeLibraryItem(MAMediaKind mediaType, const QString& libraryItemID)
{
    // media_type carries the raw text, for example "track", beside the library item ID.
    return request(u"music/library/remove_item"_s,
                   {{u"media_type"_s, rawValue(mediaType)}, {u"library_item_id"_s, libraryItemID}});
}

// Recommendations, favourites and radio

MARequest MARequest::recommendations()
{
    return request(u"music/recommendations"_s);
}

MARequest MARequest::recommendationItems(const QString& provider, const QString& itemID)
{
    return request(u"music/recommendations/items"_s,
                   {{u"provider"_s, provider}, {u"item_id"_s, itemID}});
}

MARequest MARequest::addFavorite(const QString& uri)
{
    // Adding names the item by URI under the key item, whereas removeFavorite takes a media type
    // and a library item ID.
    return request(u"music/favorites/add_item"_s, {{u"item"_s, uri}});
}

MARequest MARequest::removeFavorite(MAMediaKind mediaType, const QString& libraryItemID)
{
    return request(u"music/favorites/remove_item"_s,
                   {{u"media_type"_s, rawValue(mediaType)}, {u"library_item_id"_s, libraryItemID}});
}

MARequest MARequest::addCurrentlyPlayingToFavorites(const QString& playerID)
{
    return request(u"players/add_currently_playing_to_favorites"_s, {{u"player_id"_s, playerID}});
}

MARequest MARequest::addRadio(const QString& url, const QString& name)
{
    return request(u"builtin/add_radio"_s, {{u"url"_s, url}, {u"name"_s, name}});
}

// Players

MARequest MARequest::playersAll()
{
    return request(u"players/all"_s);
}

MARequest MARequest::player(const QString& id)
{
    return request(u"players/get"_s, {{u"player_id"_s, id}});
}

MARequest MARequest::playerCommand(MAPlayerCommand command, const QString& playerID)
{
    // The command's raw text becomes the last path segment, so playPause gives
    // "players/cmd/play_pause" with player_id.
    return playerRequest(rawValue(command), playerID);
}

MARequest MARequest::seek(const QString& playerID, qint64 positionSeconds)
{
    // The position goes out as a whole number of seconds, a JSON integer.
    return playerRequest(u"seek", playerID, {{u"position"_s, positionSeconds}});
}

MARequest MARequest::volumeSet(const QString& playerID, qint64 levelPercent)
{
    return playerRequest(u"volume_set", playerID, {{u"volume_level"_s, levelPercent}});
}

MARequest MARequest::volumeMute(const QString& playerID, bool muted)
{
    return playerRequest(u"volume_mute", playerID, {{u"muted"_s, muted}});
}

MARequest MARequest::shuffle(const QString& playerID, bool enabled)
{
    return playerRequest(u"shuffle", playerID, {{u"shuffle_enabled"_s, enabled}});
}

MARequest MARequest::repeat(const QString& playerID, MARepeatMode mode)
{
    // repeat_mode carries the raw text, so MARepeatMode::one sends "one".
    return playerRequest(u"repeat", playerID, {{u"repeat_mode"_s, rawValue(mode)}});
}

MARequest MARequest::setMembers(const QString& target, const QStringList& add,
                                const QStringList& remove)
{
    // Each list is sent only when it is non-empty, so setMembers(t, {}, {}) sends target_player
    // alone.
    Args args{{u"target_player"_s, target}};
    if (!add.isEmpty())
        args.insert(u"player_ids_to_add"_s, stringArray(add));
    if (!remove.isEmpty())
        args.insert(u"player_ids_to_remove"_s, stringArray(remove));
    return request(u"players/cmd/set_members"_s, std::move(args));
}

// Queues

MARequest MARequest::queuesAll()
{
    return request(u"player_queues/all"_s);
}

MARequest MARequest::queue(const QString& id)
{
    // This gives "player_queues/get" with queue_id, while activeQueue looks a queue up by
    // player_id.
    return queueRequest(u"get", id);
}

MARequest MARequest::activeQueue(const QString& playerID)
{
    return request(u"player_queues/get_active_queue"_s, {{u"player_id"_s, playerID}});
}

MARequest MARequest::queueItems(const QString& id, qint64 limit, qint64 offset)
{
    return queueRequest(u"items", id, {{u"limit"_s, limit}, {u"offset"_s, offset}});
}

MARequest MARequest::playMedia(const QString& queueID, const QStringList& media,
                               MAQueueOption option, const std::optional<QString>& startItem)
{
    // media and option are always sent and start_item only when given; with
    // MAQueueOption::replaceNext the option text is "replace_next".
    Args args{{u"media"_s, stringArray(media)}, {u"option"_s, rawValue(option)}};
    if (startItem)
        args.insert(u"start_item"_s, *startItem);
    return queueRequest(u"play_media", queueID, std::move(args));
}

MARequest MARequest::queuePlayIndex(const QString& queueID, qint64 index)
{
    return queueRequest(u"play_index", queueID, {{u"index"_s, index}});
}

MARequest MARequest::queueNext(const QString& queueID)
{
    return queueRequest(u"next", queueID);
}

MARequest MARequest::queuePrevious(const QString& queueID)
{
    return queueRequest(u"previous", queueID);
}

MARequest MARequest::queueClear(const QString& queueID)
{
    return queueRequest(u"clear", queueID);
}

MARequest MARequest::queueDeleteItem(const QString& queueID, const QString& itemID)
{
    // Although the key is item_id_or_index, the value is always sent as a JSON string.
    return queueRequest(u"delete_item", queueID, {{u"item_id_or_index"_s, itemID}});
}

MARequest MARequest::queueMoveItem(const QString& queueID, const QString& itemID, qint64 shift)
{
    // Here the item is named by queue_item_id, and the shift goes out as a signed JSON integer
    // exactly as given.
    return queueRequest(u"move_item", queueID,
                        {{u"queue_item_id"_s, itemID}, {u"pos_shift"_s, shift}});
}

MARequest MARequest::queueSaveAsPlaylist(const QString& queueID, const QString& name)
{
    return queueRequest(u"save_as_playlist", queueID, {{u"name"_s, name}});
}

MARequest MARequest::transferQueue(const QString& sourceQueueID, const QString& targetQueueID,
                                   bool autoPlay)
{
    return request(u"player_queues/transfer"_s, {{u"source_queue_id"_s, sourceQueueID},
                                                 {u"target_queue_id"_s, targetQueueID},
                                                 {u"auto_play"_s, autoPlay}});
}

// Playlists

MARequest MARequest::createPlaylist(const QString& name, const std::optional<QString>& provider)
{
    Args args{{u"name"_s, name}};
    // The provider key is sent only when a provider is given; otherwise the request carries the
    // name alone.
    if (provider)
        args.insert(u"provider_instance_or_domain"_s, *provider);
    return request(u"music/playlists/create_playlist"_s, std::move(args));
}

MARequest MARequest::updatePlaylist(const QString& itemID, const MAJSON& playlist, bool overwrite)
{
    // The caller's MAJSON is sent unchanged under update, and overwrite is always present.
    return request(u"music/playlists/update"_s,
                   {{u"item_id"_s, itemID}, {u"update"_s, playlist}, {u"overwrite"_s, overwrite}});
}

MARequest MARequest::addPlaylistTracks(const QString& playlistID, const QStringList& uris)
{
    return playlistRequest(u"add_playlist_tracks", playlistID, {{u"uris"_s, stringArray(uris)}});
}

MARequest MARequest::removePlaylistTracks(const QString& playlistID,
                                          const QList<qint64>& positions)
{
    MAJSON::Array elements;
    elements.reserve(positions.size());
    // Positions become JSON integers in the given order; neither order nor duplicates are changed.
    for (const qint64 position : positions)
        elements.append(position);
    return playlistRequest(u"remove_playlist_tracks", playlistID,
                           {{u"positions_to_remove"_s, MAJSON(std::move(elements))}});
}

MARequest MARequest::movePlaylistTrack(const QString& playlistID, qint64 from, qint64 to)
{
    MARequest result = playlistRequest(u"move_playlist_track", playlistID,
                                       {{u"from_position"_s, from}, {u"to_position"_s, to}});
    // In debug builds this checks that the playlist prefix plus the action still equals
    // movePlaylistTrackCommand, the text compared against the commands a server offers.
    Q_ASSERT(result.command == movePlaylistTrackCommand);
    return result;
}

MARequest MARequest::exportPlaylist(const QString& playlistID)
{
    return playlistRequest(u"export_playlist", playlistID);
}

MARequest MARequest::importPlaylist(const QString& m3u, bool libraryMatching)
{
    // The M3U text is sent whole as one string argument, and library_matching is always present.
    return request(u"music/playlists/import_playlist"_s,
                   {{u"m3u_data"_s, m3u}, {u"library_matching"_s, libraryMatching}});
}

} // namespace MusicAssistantKit
