// One request to a Music Assistant server: a command path, named arguments and, for one command,
// a reply timeout of its own. The static builders are the whole vocabulary of commands the
// program sends; each fixes the command text and the argument keys, types and presence. An
// absent argument is left out, never sent as null; integers go out as JSON integers.
//
// A request's text forms (description(), QDebug) show the command only, never the arguments,
// so no token, search text or playlist name shows through them.
#pragma once

#include "MusicAssistantKit/MAJSON.h"
#include "MusicAssistantKit/MAMediaKind.h"
#include "MusicAssistantKit/MAPlayerCommand.h"
#include "MusicAssistantKit/MAQueueOption.h"
#include "MusicAssistantKit/MARepeatMode.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class QDebug;

namespace MusicAssistantKit {

class MusicAssistantToken;

struct MARequest {
    QString command;
    QMap<QString, MAJSON> args;
    // How long the caller waits for this request's reply; never written into the frame.
    std::optional<std::chrono::milliseconds> timeout;

    // {"args":{…},"command":"…","message_id":"N"}, written by the MAJSON writer.
    QString encodedFrame(const QString& messageID) const;

    // "auth(redacted)" for the authentication request, otherwise the command text.
    QString description() const;

    // The command of movePlaylistTrack, looked up among the commands a server offers.
    static constexpr QStringView movePlaylistTrackCommand = u"music/playlists/move_playlist_track";

    // Connection and server
    static MARequest auth(const MusicAssistantToken& token);
    static MARequest info();
    static MARequest time();
    static MARequest providers(const QString& type);

    // Library
    static MARequest libraryItems(MAMediaKind kind, qint64 limit, qint64 offset,
                                  const std::optional<QString>& orderBy, bool albumArtistsOnly);
    static MARequest count(MAMediaKind kind, bool albumArtistsOnly);
    static MARequest favoriteLibraryItems(MAMediaKind kind, qint64 limit, qint64 offset);
    static MARequest favoriteCount(MAMediaKind kind);
    static MARequest get(MAMediaKind kind, const QString& itemID, const QString& provider);
    static MARequest artistAlbums(const QString& itemID, const QString& provider);
    static MARequest albumTracks(const QString& itemID, const QString& provider,
                                 bool inLibraryOnly);
    static MARequest playlistTracks(const QString& itemID, const QString& provider);
    static MARequest itemByURI(const QString& uri);
    static MARequest search(const QString& query, const QList<MAMediaKind>& mediaTypes,
                            qint64 limit);
    static MARequest removeLibraryItem(MAMediaKind mediaType, const QString& libraryItemID);

    // Recommendations, favourites and radio
    static MARequest recommendations();
    static MARequest recommendationItems(const QString& provider, const QString& itemID);
    static MARequest addFavorite(const QString& uri);
    static MARequest removeFavorite(MAMediaKind mediaType, const QString& libraryItemID);
    static MARequest addCurrentlyPlayingToFavorites(const QString& playerID);
    static MARequest addRadio(const QString& url, const QString& name);

    // Players
    static MARequest playersAll();
    static MARequest player(const QString& id);
    static MARequest playerCommand(MAPlayerCommand command, const QString& playerID);
    static MARequest seek(const QString& playerID, qint64 positionSeconds);
    static MARequest volumeSet(const QString& playerID, qint64 levelPercent);
    static MARequest volumeMute(const QString& playerID, bool muted);
    static MARequest shuffle(const QString& playerID, bool enabled);
    static MARequest repeat(const QString& playerID, MARepeatMode mode);
    static MARequest setMembers(const QString& target, const QStringList& add,
                                const QStringList& remove);

    // Queues
    static MARequest queuesAll();
    static MARequest queue(const QString& id);
    static MARequest activeQueue(const QString& playerID);
    static MARequest queueItems(const QString& id, qint64 limit, qint64 offset);
    static MARequest playMedia(const QString& queueID, const QStringList& media,
                               MAQueueOption option, const std::optional<QString>& startItem);
    static MARequest queuePlayIndex(const QString& queueID, qint64 index);
    static MARequest queueNext(const QString& queueID);
    static MARequest queuePrevious(const QString& queueID);
    static MARequest queueClear(const QString& queueID);
    static MARequest queueDeleteItem(const QString& queueID, const QString& itemID);
    static MARequest queueMoveItem(const QString& queueID, const QString& itemID, qint64 shift);
    static MARequest queueSaveAsPlaylist(const QString& queueID, const QString& name);
    static MARequest transferQueue(const QString& sourceQueueID, const QString& targetQueueID,
                                   bool autoPlay);

    // Playlists
    static MARequest createPlaylist(const QString& name, const std::optional<QString>& provider);
    static MARequest updatePlaylist(const QString& itemID, const MAJSON& playlist, bool overwrite);
    static MARequest addPlaylistTracks(const QString& playlistID, const QStringList& uris);
    static MARequest removePlaylistTracks(const QString& playlistID,
                                          const QList<qint64>& positions);
    static MARequest movePlaylistTrack(const QString& playlistID, qint64 from, qint64 to);
    static MARequest exportPlaylist(const QString& playlistID);
    static MARequest importPlaylist(const QString& m3u, bool libraryMatching);

    friend bool operator==(const MARequest&, const MARequest&) = default;
};

size_t qHash(const MARequest& request, size_t seed = 0);
QDebug operator<<(QDebug debug, const MARequest& request);

} // namespace MusicAssistantKit
