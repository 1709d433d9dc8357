// The one contract through which the program talks to a music source (the music folder, a Music
// Assistant server). A source answers with library records in pages, plays on outputs and
// reports what they play, keeps remote play queues, and offers radio stations and
// recommendations. No caller knows which source it talks to except through sourceID(),
// displayName() and capabilities().
//
// Ownership and threads: a source is one shared object held by std::shared_ptr; every holder
// (the source controller, browser models, the artwork cache, the player model) shares the same
// instance. Callers use it from the main thread; a source serialises its own state, so
// concurrent calls need no locking by the caller.
//
// Asynchronous operations return QCoro::Task and take a trailing CancellationToken (callers
// without one pass a default, never-cancelled token); a source checks it while it waits, and a
// cancelled call ends with Support::CancelledError, which error mapping passes through unchanged.
// A source reports its own failures as MusicBackendError, and callers tell them apart by kind.
//
// What a source must provide: sourceID through transport, and nowPlaying. Every other operation
// has a default here: the failing defaults throw MusicBackendError::unsupported carrying the
// capability bit a source would announce for it, before awaiting anything and without touching
// any state. A source that keeps a failing default leaves that bit unset, so callers that test
// the bit never reach it.
//
// Streams (nowPlaying, queue, libraryChanges) hand out the consumer end of a new channel per
// call. The source chooses the buffering (a now-playing stream may keep only the newest value);
// a consumer that drops its end ends its interest, and the source learns it through the
// channel's termination callback.
#pragma once

#include "MusicBackendKit/ArtistGroup.h"
#include "MusicBackendKit/ArtworkRef.h"
#include "MusicBackendKit/BackendCapabilities.h"
#include "MusicBackendKit/LibraryAlbum.h"
#include "MusicBackendKit/LibraryArtist.h"
#include "MusicBackendKit/LibraryChange.h"
#include "MusicBackendKit/LibraryPlaylist.h"
#include "MusicBackendKit/LibraryRadio.h"
#include "MusicBackendKit/LibraryTrack.h"
#include "MusicBackendKit/MediaID.h"
#include "MusicBackendKit/MediaKind.h"
#include "MusicBackendKit/NowPlaying.h"
#include "MusicBackendKit/OutputDevice.h"
#include "MusicBackendKit/Page.h"
#include "MusicBackendKit/PageRequest.h"
#include "MusicBackendKit/PlayMode.h"
#include "MusicBackendKit/QueueEdit.h"
#include "MusicBackendKit/RecommendationItem.h"
#include "MusicBackendKit/RecommendationRow.h"
#include "MusicBackendKit/RemoteQueueSnapshot.h"
#include "MusicBackendKit/SearchResults.h"
#include "MusicBackendKit/TransportCommand.h"
#include "Support/CancellationToken.h"
#include "Support/Channel.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace MusicBackendKit {

class MusicBackend {
public:
    using Token = Support::CancellationToken;

    virtual ~MusicBackend() = default;

    // Identity and capabilities --------------------------------------------------------------
    // Fixed at construction and read synchronously on the main thread.

    // A stable identifier of the source kind: persisted as the chosen source and used as a key,
    // so it never changes and no two sources share it.
    virtual QString sourceID() const = 0;
    // The source's name as shown to the user.
    virtual QString displayName() const = 0;
    virtual BackendCapabilities capabilities() const = 0;

    // Connection ------------------------------------------------------------------------------

    // Prepares the source for every other operation. notConfigured means the source needs
    // setting up; unreachable, unauthorized and backend mean it cannot be used now.
    virtual QCoro::Task<void> connect(Token token) = 0;
    // Ends the connection. Never fails.
    virtual QCoro::Task<void> disconnect(Token token) = 0;

    // Browsing --------------------------------------------------------------------------------

    virtual QCoro::Task<Page<LibraryArtist>> artists(PageRequest page, Token token) = 0;
    // Every album of the library without an artist; that artist's albums with one.
    virtual QCoro::Task<Page<LibraryAlbum>> albums(std::optional<MediaID> artist, PageRequest page,
                                                   Token token) = 0;
    // An album's tracks, not paged.
    virtual QCoro::Task<QList<LibraryTrack>> tracks(MediaID album, Token token) = 0;
    // A source without playlists fails with unsupported(playlists).
    virtual QCoro::Task<Page<LibraryPlaylist>> playlists(PageRequest page, Token token) = 0;
    // A playlist's tracks in playlist order, with playlistPosition set where the source knows it.
    virtual QCoro::Task<QList<LibraryTrack>> tracksOfPlaylist(MediaID playlist, Token token) = 0;
    // At most `limit` results per kind.
    virtual QCoro::Task<SearchResults> search(QString query, qint64 limit, Token token) = 0;
    // Encoded image bytes for a reference, at most `maxPixels` on the longest edge when the
    // source can scale; the artwork cache decodes them.
    virtual QCoro::Task<QByteArray> artwork(ArtworkRef ref, qint64 maxPixels, Token token) = 0;

    // Outputs and playback --------------------------------------------------------------------

    virtual QCoro::Task<QList<OutputDevice>> outputs(Token token) = 0;
    // Plays the items on the output, replacing its queue or appending to it.
    virtual QCoro::Task<void> play(QList<MediaID> items, OutputDevice::ID on, PlayMode mode,
                                   Token token) = 0;
    virtual QCoro::Task<void> transport(TransportCommand command, OutputDevice::ID on,
                                        Token token) = 0;
    // Moves playback to another output, starting it there when `autoPlay`.
    // Default: unsupported(remoteOutputs).
    virtual QCoro::Task<void> transfer(OutputDevice::ID from, OutputDevice::ID to, bool autoPlay,
                                       Token token);
    // Adds outputs to and removes them from the leader's synchronised group.
    // Default: unsupported(remoteOutputs).
    virtual QCoro::Task<void> setGroupMembers(OutputDevice::ID leader, QList<OutputDevice::ID> adding,
                                              QList<OutputDevice::ID> removing, Token token);
    // What the output plays, as it changes. Never fails.
    virtual Support::Channel<NowPlaying> nowPlaying(OutputDevice::ID on) = 0;

    // Recommendations -------------------------------------------------------------------------

    // Default: unsupported(recommendations).
    virtual QCoro::Task<QList<RecommendationRow>> recommendationRows(Token token);
    // Default: unsupported(recommendations).
    virtual QCoro::Task<QList<RecommendationItem>> recommendationItems(RecommendationRow row,
                                                                       Token token);
    // Turns a bare reference into the record it stands for; records come back unchanged.
    // Default: the item itself.
    virtual QCoro::Task<RecommendationItem> resolve(RecommendationItem item, Token token);

    // Remote queues ---------------------------------------------------------------------------

    // The output's queue as it changes. Never fails.
    // Default: one empty snapshot of that output, then the end.
    virtual Support::Channel<RemoteQueueSnapshot> queue(OutputDevice::ID on);
    // Default: unsupported(queueEditing).
    virtual QCoro::Task<void> edit(QueueEdit edit, OutputDevice::ID on, Token token);
    // Default: unsupported(queueEditing).
    virtual QCoro::Task<void> saveQueueAsPlaylist(OutputDevice::ID on, QString name, Token token);

    // Favourites and library changes ----------------------------------------------------------

    // Default: unsupported(favorites).
    virtual QCoro::Task<void> setFavorite(MediaID item, bool isFavorite, Token token);
    // Marks whatever plays on the output as a favourite. Default: unsupported(favorites).
    virtual QCoro::Task<void> favoriteCurrentTrack(OutputDevice::ID on, Token token);
    // Events of the live library. Never fails. Default: a stream that has already ended.
    virtual Support::Channel<LibraryChange> libraryChanges();
    // Absent when the source cannot count. Default: unsupported(favorites).
    virtual QCoro::Task<std::optional<qint64>> favoriteCount(MediaKind kind, Token token);
    // Default for the five favourite lists: unsupported(favorites).
    virtual QCoro::Task<Page<LibraryTrack>> favoriteTracks(PageRequest page, Token token);
    virtual QCoro::Task<Page<LibraryAlbum>> favoriteAlbums(PageRequest page, Token token);
    virtual QCoro::Task<Page<LibraryArtist>> favoriteArtists(PageRequest page, Token token);
    virtual QCoro::Task<Page<LibraryPlaylist>> favoritePlaylists(PageRequest page, Token token);

    // Radio -----------------------------------------------------------------------------------

    // Default: unsupported(radio).
    virtual QCoro::Task<Page<LibraryRadio>> radios(PageRequest page, Token token);
    // Adds a station; callers check the address with RadioURLInput first.
    // Default: unsupported(radio).
    virtual QCoro::Task<LibraryRadio> addRadio(QString url, QString name, Token token);
    // Default: unsupported(favorites), not radio.
    virtual QCoro::Task<Page<LibraryRadio>> favoriteRadios(PageRequest page, Token token);

    // Playlist editing (default for all: unsupported(playlistEditing)) ---------------------------

    virtual QCoro::Task<LibraryPlaylist> createPlaylist(QString name, Token token);
    virtual QCoro::Task<void> renamePlaylist(MediaID playlist, QString name, Token token);
    virtual QCoro::Task<void> deletePlaylist(MediaID playlist, Token token);
    // Appends the items to the playlist.
    virtual QCoro::Task<void> add(QList<MediaID> items, MediaID playlist, Token token);
    // The playlist as M3U text.
    virtual QCoro::Task<QString> exportPlaylist(MediaID playlist, Token token);
    // A new playlist made from M3U text.
    virtual QCoro::Task<LibraryPlaylist> importPlaylist(QString m3u, Token token);
    // Positions as in LibraryTrack::playlistPosition.
    virtual QCoro::Task<void> remove(QList<qint64> positions, MediaID playlist, Token token);
    virtual QCoro::Task<void> movePlaylistTrack(MediaID playlist, qint64 from, qint64 to,
                                                Token token);

    // Merged artist albums (built on albums(artist, page), the same for every source) ---------
    // A subclass that declares its own albums() adds `using MusicBackend::albums;` so that the
    // group overload stays visible.

    // The artist's albums page by page (pages of max(pageSize, 1)) until `limit` albums (a
    // negative limit counts as 0), an empty page or a page without nextOffset. Any error ends
    // the walk and passes on unchanged; nothing is returned then.
    QCoro::Task<QList<LibraryAlbum>> allAlbums(MediaID artist, qint64 pageSize, qint64 limit,
                                               Token token);
    // The albums of every member of the group, fetched concurrently (at most 10,000 per
    // member), in member order, each album id once at its first member's place. The first
    // failing member cancels the others; once all have ended its error is thrown, with no
    // partial result. Cancelling `token` cancels every member fetch.
    QCoro::Task<QList<LibraryAlbum>> albums(ArtistGroup group, qint64 pageSize, Token token);

    // The most albums a group fetch takes from one member.
    static constexpr qint64 memberAlbumLimit = 10000;
};

} // namespace MusicBackendKit
