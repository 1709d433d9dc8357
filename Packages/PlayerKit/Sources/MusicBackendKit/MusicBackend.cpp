/*
 * Gives the base class its default behaviour: each optional operation either returns a task that
 * has already failed with MusicBackendError::unsupported carrying the capability bit it needs, or
 * a harmless answer (the item itself, one empty queue snapshot, an ended change stream). The two
 * merged-album operations are the only ones with real logic: allAlbums walks one artist's pages
 * through the virtual albums() call, and the group overload runs allAlbums once per member
 * concurrently and merges the results without duplicate ids.
 */
#include "MusicBackendKit/MusicBackend.h"

#include "MusicBackendKit/MusicBackendError.h"
#include "Support/TaskGroup.h"

#include <QSet>

#include <algorithm>
#include <type_traits>
#include <vector>

namespace MusicBackendKit {

namespace {

using Caps = BackendCapabilities;

// A task that has already failed with unsupported(missing): it throws before its first
// suspension, so the default awaits nothing and touches no state.
template <typename T>
QCoro::Task<T> unsupported(BackendCapabilities missing)
{
    throw MusicBackendError::unsupported(missing);
    // The unreachable co_return is what makes this function a coroutine; without it the throw
    // would escape from the call itself instead of being carried by the returned task.
    if constexpr (std::is_void_v<T>)
        co_return;
    else
        co_return T{};
}

} // namespace

QCoro::Task<void> MusicBackend::transfer(OutputDevice::ID, OutputDevice::ID, bool, Token)
{
    return unsupported<void>(Caps::remoteOutputs);
}

QCoro::Task<void> MusicBackend::setGroupMembers(OutputDevice::ID, QList<OutputDevice::ID>,
                                                QList<OutputDevice::ID>, Token)
{
    return unsupported<void>(Caps::remoteOutputs);
}

QCoro::Task<QList<RecommendationRow>> MusicBackend::recommendationRows(Token)
{
    return unsupported<QList<RecommendationRow>>(Caps::recommendations);
}

QCoro::Task<QList<RecommendationItem>> MusicBackend::recommendationItems(RecommendationRow, Token)
{
    return unsupported<QList<RecommendationItem>>(Caps::recommendations);
}

QCoro::Task<RecommendationItem> MusicBackend::resolve(RecommendationItem item, Token)
{
    co_return item;
}

Support::Channel<RemoteQueueSnapshot> MusicBackend::queue(OutputDevice::ID on)
{
    // The snapshot is pushed and the stream finished before the consumer end is returned, so a
    // consumer reads exactly one empty snapshot for `on` and then the end.
    auto [channel, sender] =
        Support::Channel<RemoteQueueSnapshot>::make(Support::ChannelBuffering::unbounded());
    sender.push(RemoteQueueSnapshot::empty(std::move(on)));
    sender.finish();
    return std::move(channel);
}

QCoro::Task<void> MusicBackend::edit(QueueEdit, OutputDevice::ID, Token)
{
    return unsupported<void>(Caps::queueEditing);
}

QCoro::Task<void> MusicBackend::saveQueueAsPlaylist(OutputDevice::ID, QString, Token)
{
    return unsupported<void>(Caps::queueEditing);
}

QCoro::Task<void> MusicBackend::setFavorite(MediaID, bool, Token)
{
    return unsupported<void>(Caps::favorites);
}

QCoro::Task<void> MusicBackend::favoriteCurrentTrack(OutputDevice::ID, Token)
{
    return unsupported<void>(Caps::favorites);
}

Support::Channel<LibraryChange> MusicBackend::libraryChanges()
{
    return Support::Channel<LibraryChange>::finished();
}

QCoro::Task<std::optional<qint64>> MusicBackend::favoriteCount(MediaKind, Token)
{
    return unsupported<std::optional<qint64>>(Caps::favorites);
}

QCoro::Task<Page<LibraryTrack>> MusicBackend::favoriteTracks(PageRequest, Token)
{
    return unsupported<Page<LibraryTrack>>(Caps::favorites);
}

QCoro::Task<Page<LibraryAlbum>> MusicBackend::favoriteAlbums(PageRequest, Token)
{
    return unsupported<Page<LibraryAlbum>>(Caps::favorites);
}

QCoro::Task<Page<LibraryArtist>> MusicBackend::favoriteArtists(PageRequest, Token)
{
    return unsupported<Page<LibraryArtist>>(Caps::favorites);
}

QCoro::Task<Page<LibraryPlaylist>> MusicBackend::favoritePlaylists(PageRequest, Token)
{
    return unsupported<Page<LibraryPlaylist>>(Caps::favorites);
}

QCoro::Task<Page<LibraryRadio>> MusicBackend::radios(PageRequest, Token)
{
    return unsupported<Page<LibraryRadio>>(Caps::radio);
}

QCoro::Task<LibraryRadio> MusicBackend::addRadio(QString, QString, Token)
{
    return unsupported<LibraryRadio>(Caps::radio);
}

QCoro::Task<Page<LibraryRadio>> MusicBackend::favoriteRadios(PageRequest, Token)
{
    return unsupported<Page<LibraryRadio>>(Caps::favorites);
}

QCoro::Task<LibraryPlaylist> MusicBackend::createPlaylist(QString, Token)
{
    return unsupported<LibraryPlaylist>(Caps::playlistEditing);
}

QCoro::Task<void> MusicBackend::renamePlaylist(MediaID, QString, Token)
{
    return unsupported<void>(Caps::playlistEditing);
}

QCoro::Task<void> MusicBackend::deletePlaylist(MediaID, Token)
{
    return unsupported<void>(Caps::playlistEditing);
}

QCoro::Task<void> MusicBackend::add(QList<MediaID>, MediaID, Token)
{
    return unsupported<void>(Caps::playlistEditing);
}

QCoro::Task<QString> MusicBackend::exportPlaylist(MediaID, Token)
{
    return unsupported<QString>(Caps::playlistEditing);
}

QCoro::Task<LibraryPlaylist> MusicBackend::importPlaylist(QString, Token)
{
    return unsupported<LibraryPlaylist>(Caps::playlistEditing);
}

QCoro::Task<void> MusicBackend::remove(QList<qint64>, MediaID, Token)
{
    return unsupported<void>(Caps::playlistEditing);
}

QCoro::Task<void> MusicBackend::movePlaylistTrack(MediaID, qint64, qint64, Token)
{
    return unsupported<void>(Caps::playlistEditing);
}

QCoro::Task<QList<LibraryAlbum>> MusicBackend::allAlbums(MediaID artist, qint64 pageSize,
                                                         qint64 limit, Token token)
{
    // Clamps the inputs: a pageSize of 0 becomes pages of 1, and a limit of -5 becomes 0, so the
    // loop below never runs and no request is made.
    const qint64 requestSize = std::max<qint64>(pageSize, 1);
    const qint64 wanted = std::max<qint64>(limit, 0);
    QList<LibraryAlbum> result;
    qint64 offset = 0;
    // Every page that continues the walk adds at least one album, so the walk ends at the limit
    // even when a source repeats its nextOffset.
    while (result.size() < wanted) {
        // Checked before every page request, so a cancel between pages ends the walk before
        // another page is fetched.
        token.throwIfCancelled();
        Page<LibraryAlbum> page = co_await albums(artist, PageRequest{offset, requestSize}, token);
        // Decided before the items are moved out; an empty page or one without nextOffset ends the
        // walk after its items are kept.
        const bool last = page.items.isEmpty() || !page.nextOffset;
        result.append(std::move(page.items));
        if (last)
            break;
        offset = *page.nextOffset;
    }
    // Whole pages can overshoot the limit: pageSize 50 and limit 120 fetch offsets 0, 50 and 100,
    // collect up to 150 albums and trim to 120.
    if (result.size() > wanted)
        result.resize(wanted);
    co_return result;
}

QCoro::Task<QList<LibraryAlbum>> MusicBackend::albums(ArtistGroup group, qint64 pageSize,
                                                      Token token)
{
    const QList<MediaID> members = group.memberIDs();
    // An empty group returns at once, without starting a task group or any request.
    if (members.isEmpty())
        co_return {};

    // The group cancels the other members when one fails, waits for every member to end, and
    // then rethrows the first error; values come back in member order whatever the finishing
    // order.
    Support::TaskGroup<QList<LibraryAlbum>> fetches(token);
    for (const MediaID& member : members)
        fetches.add([this, member, pageSize](Token memberToken) {
            return allAlbums(member, pageSize, memberAlbumLimit, memberToken);
        });
    const std::vector<QList<LibraryAlbum>> perMember = co_await fetches.waitForAll();

    QList<LibraryAlbum> merged;
    // Ids already placed: member A with [x, y] and member B with [y, z] merge to [x, y, z], with y
    // staying at A's place.
    QSet<MediaID> kept;
    for (const QList<LibraryAlbum>& albums : perMember)
        for (const LibraryAlbum& album : albums)
            if (!kept.contains(album.id)) {
                kept.insert(album.id);
                merged.append(album);
            }
    co_return merged;
}

} // namespace MusicBackendKit
