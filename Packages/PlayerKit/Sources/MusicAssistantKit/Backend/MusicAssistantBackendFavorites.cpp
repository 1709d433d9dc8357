// Favourites: marking and unmarking items, marking what an output plays, counting per kind and
// the four favourite listings. The backend keeps no favourite state: every count and page asks
// the server (no count cache), and the editing commands' replies are not read. Favourite
// changes reach the library browser only as server events (…LibraryChanges.cpp).
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"

#include "MusicAssistantKit/Backend/MAMapping.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackendSteps.h"
#include "MusicAssistantKit/MARequest.h"

#include "MusicBackendKit/MusicBackendError.h"

#include "Support/TaskGroup.h"

namespace MusicAssistantKit {

using namespace MusicBackendKit;
using namespace MusicAssistantBackendSteps;

// Thrown by setFavorite when an unfavourite request names an item whose id does not parse as a URI
// or whose provider is not the library.
const QString MusicAssistantBackend::unfavoriteNeedsLibraryText =
    QStringLiteral("Only items in the Music Assistant library can be unfavorited.");

// Adding sends the raw item id as it stands, so the id is not parsed first. Removing needs the
// library's own media type and item id, taken from the parsed URI. In both cases the command's
// reply is only awaited, never read.
QCoro::Task<void> MusicAssistantBackend::setFavorite(MediaID item, bool isFavorite, Token token)
{
    std::optional<MARequest> request;
    if (isFavorite) {
        request = MARequest::addFavorite(item.rawValue);
    } else {
        const std::optional<MAURI> uri = MAURI::parse(item.rawValue);
        // Both a parse failure and a provider other than "library" throw before any request is
        // built or sent.
        if (!uri || uri->provider != u"library")
            throw MusicBackendError::backend(unfavoriteNeedsLibraryText);
        request = MARequest::removeFavorite(uri->mediaType, uri->itemID);
    }
    auto performing = perform(std::move(*request), token);
    co_await std::move(performing);
}

// Resolves the output to its server player, with This Mac going through the local player
// resolution. It then asks the server to favourite whatever that player is playing now.
QCoro::Task<void> MusicAssistantBackend::favoriteCurrentTrack(OutputID on, Token token)
{
    // Taken before the first suspension so that ensureAlive can tell whether the backend was
    // destroyed while the output was being resolved.
    auto weak = weak_from_this();
    std::optional<MAPlayer> player;
    try {
        auto resolving = resolveOutput(std::move(on), token);
        player = co_await std::move(resolving);
        ensureAlive(weak);
    } catch (...) {
        std::rethrow_exception(map(std::current_exception()));
    }
    auto performing = perform(MARequest::addCurrentlyPlayingToFavorites(player->playerID), token);
    co_await std::move(performing);
}

// Every call sends one favourite-count command; nothing is cached. The reply is decoded as an
// integer. A call or decode failure is rethrown after map, so this path either yields a value or
// throws.
QCoro::Task<std::optional<qint64>> MusicAssistantBackend::favoriteCount(MediaKind kind, Token token)
{
    try {
        auto client = requireClient(client_);
        const MARequest request = MARequest::favoriteCount(MAMapping::serverMediaKind(kind));
        auto calling = client->call(request, std::nullopt, token);
        const MAJSON reply = co_await std::move(calling);
        co_return decodeReply<qint64>(reply, request.command);
    } catch (...) {
        std::rethrow_exception(map(std::current_exception()));
    }
}

// Sends the page's listing and the kind's favourite count together in one TaskGroup bound to the
// caller's token, and waits for both. The code reads replies[0] as the list and replies[1] as the
// count, in the order the two tasks were added.
template <typename Record, typename Mapped>
QCoro::Task<Page<Mapped>> MusicAssistantBackend::favoriteListing(MAMediaKind kind, PageRequest page,
                                                                 std::function<Mapped(const Record&)> mapRecord, Token token)
{
    try {
        auto weak = weak_from_this();
        auto client = requireClient(client_);
        const MARequest listRequest = MARequest::favoriteLibraryItems(kind, page.limit, page.offset);
        const MARequest countRequest = MARequest::favoriteCount(kind);
        Support::TaskGroup<MAJSON> group(token);
        group.add([client, listRequest](Support::CancellationToken child) {
            return client->call(listRequest, std::nullopt, child);
        });
        group.add([client, countRequest](Support::CancellationToken child) {
            return countOrNull(client, countRequest, child);
        });
        auto waiting = group.waitForAll();
        const std::vector<MAJSON> replies = co_await std::move(waiting);
        // Throws if the backend went away during the wait, before any record is decoded or mapped.
        ensureAlive(weak);
        const QList<Record> records = decodeReply<QList<Record>>(replies[0], listRequest.command);
        QList<Mapped> items;
        items.reserve(records.size());
        for (const Record& record : records)
            items.append(mapRecord(record));
        // The total is the count reply read as an optional integer, so a count that did not arrive
        // as an integer leaves the page without a total. Unlike the library listings, no total is
        // stored in counts_.
        co_return Page<Mapped>::make(std::move(items), page, replies[1].intValue());
    } catch (...) {
        std::rethrow_exception(map(std::current_exception()));
    }
}

QCoro::Task<Page<LibraryTrack>> MusicAssistantBackend::favoriteTracks(PageRequest page, Token token)
{
    // The wire records are mapped by MAMapping::libraryTrack; albums and artists below follow the
    // same shape with their own record types and mappers.
    auto listing = favoriteListing<MATrack, LibraryTrack>(MAMediaKind::track, page, &MAMapping::libraryTrack, token);
    co_return co_await std::move(listing);
}

QCoro::Task<Page<LibraryAlbum>> MusicAssistantBackend::favoriteAlbums(PageRequest page, Token token)
{
    auto listing = favoriteListing<MAAlbum, LibraryAlbum>(MAMediaKind::album, page, &MAMapping::libraryAlbum, token);
    co_return co_await std::move(listing);
}

QCoro::Task<Page<LibraryArtist>> MusicAssistantBackend::favoriteArtists(PageRequest page, Token token)
{
    auto listing =
        favoriteListing<MAArtist, LibraryArtist>(MAMediaKind::artist, page, &MAMapping::libraryArtist, token);
    co_return co_await std::move(listing);
}

QCoro::Task<Page<LibraryPlaylist>> MusicAssistantBackend::favoritePlaylists(PageRequest page, Token token)
{
    // The list known now: favourite playlists fetched while the probe runs carry no reorder.
    const bool canReorder = supports(MARequest::movePlaylistTrackCommand);
    // The lambda captures the flag by value, so every playlist on the page gets the same reorder
    // answer, the one read before the listing starts.
    std::function<LibraryPlaylist(const MAPlaylist&)> mapping = [canReorder](const MAPlaylist& playlist) {
        return MAMapping::libraryPlaylist(playlist, canReorder);
    };
    auto listing = favoriteListing<MAPlaylist, LibraryPlaylist>(MAMediaKind::playlist, page, std::move(mapping), token);
    co_return co_await std::move(listing);
}

} // namespace MusicAssistantKit
