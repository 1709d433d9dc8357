// Browsing, search and artwork: each operation is one or two commands through the client held
// when it starts; replies are decoded into the wire records and mapped by MAMapping. A first page
// asks for the listing and the kind's total at once; later pages reuse the cached total.
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"

#include "MusicAssistantKit/Backend/MAMapping.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackendLog.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackendSteps.h"
#include "MusicAssistantKit/Client/MusicAssistantError.h"
#include "MusicAssistantKit/MAImageProxy.h"
#include "MusicAssistantKit/MAURI.h"
#include "MusicAssistantKit/Models/MASearchResults.h"
#include "MusicAssistantKit/Transport/MAHTTPResponse.h"
#include "MusicAssistantKit/Transport/MAHTTPTransport.h"

#include "MusicBackendKit/MusicBackendError.h"

#include "Support/CancelledError.h"
#include "Support/TaskGroup.h"

#include <algorithm>

namespace MusicAssistantKit {

using namespace std::chrono_literals;
using namespace MusicBackendKit;
using namespace MusicAssistantBackendSteps;

namespace {

// The item a MediaID names, when it is a server URI of the wanted kind; notFound otherwise.
MAURI browsingItemURI(const MediaID& id, MAMediaKind kind)
{
    // A string that does not parse and a URI of another kind both end in notFound carrying the
    // caller's id, so a wrong-kind id looks the same to the caller as an unknown one.
    std::optional<MAURI> uri = MAURI::parse(id.rawValue);
    if (!uri || uri->mediaType != kind)
        throw MusicBackendError::notFound(id);
    return std::move(*uri);
}

// A proxy id whose "." or ".." pieces would lead the request to another path of the server.
bool browsingLeavesImageProxy(const QString& proxyID)
{
    // For example, "a/../b" splits into "a", "..", "b" and is refused, while "a..b" stays one
    // piece and passes.
    const QStringList pieces = proxyID.split(u'/');
    return std::any_of(pieces.cbegin(), pieces.cend(),
                       [](const QString& piece) { return piece == u"." || piece == u".."; });
}

} // namespace

// Fetches one page of a library kind. A later page whose kind already has a total in counts_ sends
// only the list command and reuses that total. A first page, or a kind with nothing cached yet,
// sends the list and count commands together. The cache key is the kind's raw word, filled only
// from first-page-style requests.
template <typename T>
QCoro::Task<MusicAssistantBackend::Listing<T>> MusicAssistantBackend::listing(MAMediaKind kind, PageRequest page,
                                                                            bool albumArtistsOnly, Token token)
{
    auto weak = weak_from_this();
    auto client = requireClient(client_);
    const QString word = rawValue(kind);
    MARequest listRequest =
        MARequest::libraryItems(kind, page.limit, page.offset, QStringLiteral("sort_name"), albumArtistsOnly);
    const QString command = listRequest.command;

    // For example, offset 50 for artists after an earlier page stored counts_["artist"]: one call
    // is sent and the stored total is reused.
    if (page.offset != 0 && counts_.contains(word)) {
        auto calling = client->call<QList<T>>(std::move(listRequest), std::nullopt, token);
        QList<T> items = co_await std::move(calling);
        ensureAlive(weak);
        std::optional<qint64> total;
        // The cache is looked up again after the await, so an entry removed during the suspension
        // yields a page with no total.
        if (auto cached = counts_.constFind(word); cached != counts_.cend())
            total = *cached;
        co_return Listing<T>{std::move(items), total};
    }

    // Both commands run under the caller's token through the group; each child task receives its
    // own token from it.
    Support::TaskGroup<MAJSON> group(token);
    group.add([client, listRequest](Support::CancellationToken child) {
        return client->call(listRequest, std::nullopt, child);
    });
    MARequest countRequest = MARequest::count(kind, albumArtistsOnly);
    group.add([client, countRequest](Support::CancellationToken child) {
        return countOrNull(client, countRequest, child);
    });
    auto waiting = group.waitForAll();
    std::vector<MAJSON> replies = co_await std::move(waiting);
    ensureAlive(weak);
    QList<T> items = decodeReply<QList<T>>(replies[0], command);
    // A missing or non-integer count leaves the cache untouched and returns the page without a
    // total.
    const std::optional<qint64> count = replies[1].intValue();
    if (count)
        counts_.insert(word, *count);
    co_return Listing<T>{std::move(items), count};
}

// The true flag asks the server for album artists only, for both the list and its count.
QCoro::Task<Page<LibraryArtist>> MusicAssistantBackend::artists(PageRequest page, Token token)
{
    try {
        auto listed = this->listing<MAArtist>(MAMediaKind::artist, page, true, token);
        Listing<MAArtist> found = co_await std::move(listed);
        QList<LibraryArtist> items;
        items.reserve(found.items.size());
        for (const MAArtist& artist : found.items)
            items.append(MAMapping::libraryArtist(artist));
        co_return Page<LibraryArtist>::make(std::move(items), page, found.total);
    } catch (...) {
        std::rethrow_exception(map(std::current_exception()));
    }
}

// With no artist, this is the paged library listing. With an artist, the server returns all of
// that artist's albums and the page is cut out locally, so the total is the full list size.
QCoro::Task<Page<LibraryAlbum>> MusicAssistantBackend::albums(std::optional<MediaID> artist, PageRequest page,
                                                              Token token)
{
    try {
        QList<LibraryAlbum> items;
        if (!artist) {
            auto listed = this->listing<MAAlbum>(MAMediaKind::album, page, false, token);
            Listing<MAAlbum> found = co_await std::move(listed);
            items.reserve(found.items.size());
            for (const MAAlbum& album : found.items)
                items.append(MAMapping::libraryAlbum(album));
            co_return Page<LibraryAlbum>::make(std::move(items), page, found.total);
        }
        const MAURI uri = browsingItemURI(*artist, MAMediaKind::artist);
        auto client = requireClient(client_);
        auto calling = client->call<QList<MAAlbum>>(MARequest::artistAlbums(uri.itemID, uri.provider), std::nullopt,
                                                    token);
        const QList<MAAlbum> all = co_await std::move(calling);
        // For example, with 30 albums, offset 25 and limit 10 give skip 25 and keep min(10, 5) =
        // 5. Offset 40 clamps to skip 30 and keep 0. A negative offset or limit clamps to 0.
        const qsizetype skip = qsizetype(std::clamp<qint64>(page.offset, 0, all.size()));
        const qsizetype keep = qsizetype(std::clamp<qint64>(page.limit, 0, all.size() - skip));
        for (qsizetype index = skip; index < skip + keep; ++index)
            items.append(MAMapping::libraryAlbum(all[index]));
        co_return Page<LibraryAlbum>::make(std::move(items), page, all.size());
    } catch (...) {
        std::rethrow_exception(map(std::current_exception()));
    }
}

QCoro::Task<QList<LibraryTrack>> MusicAssistantBackend::tracks(MediaID album, Token token)
{
    try {
        const MAURI uri = browsingItemURI(album, MAMediaKind::album);
        auto client = requireClient(client_);
        auto calling = client->call<QList<MATrack>>(MARequest::albumTracks(uri.itemID, uri.provider, true),
                                                    std::nullopt, token);
        QList<MATrack> found = co_await std::move(calling);
        // Tracks are ordered by (disc, track), with a missing number counted as 0, so tracks
        // without a disc number sort first. The sort is stable, so tracks with equal keys keep the
        // server's order.
        std::stable_sort(found.begin(), found.end(), [](const MATrack& a, const MATrack& b) {
            const auto keyA = std::pair(a.discNumber.value_or(0), a.trackNumber.value_or(0));
            const auto keyB = std::pair(b.discNumber.value_or(0), b.trackNumber.value_or(0));
            return keyA < keyB;
        });
        QList<LibraryTrack> result;
        result.reserve(found.size());
        for (const MATrack& track : found)
            result.append(MAMapping::libraryTrack(track));
        co_return result;
    } catch (...) {
        std::rethrow_exception(map(std::current_exception()));
    }
}

// Waits for the command probe before reading supports(), so the reorder flag reflects the probed
// commands. favoritePlaylists reads the flag without waiting.
QCoro::Task<Page<LibraryPlaylist>> MusicAssistantBackend::playlists(PageRequest page, Token token)
{
    try {
        auto weak = weak_from_this();
        auto waiting = awaitCommandProbe(token);
        co_await std::move(waiting);
        ensureAlive(weak);
        const bool canReorder = supports(MARequest::movePlaylistTrackCommand);
        auto listed = this->listing<MAPlaylist>(MAMediaKind::playlist, page, false, token);
        Listing<MAPlaylist> found = co_await std::move(listed);
        QList<LibraryPlaylist> items;
        items.reserve(found.items.size());
        for (const MAPlaylist& playlist : found.items)
            items.append(MAMapping::libraryPlaylist(playlist, canReorder));
        co_return Page<LibraryPlaylist>::make(std::move(items), page, found.total);
    } catch (...) {
        std::rethrow_exception(map(std::current_exception()));
    }
}

// The playlist's tracks keep the server's order; no sort is applied.
QCoro::Task<QList<LibraryTrack>> MusicAssistantBackend::tracksOfPlaylist(MediaID playlist, Token token)
{
    try {
        const MAURI uri = browsingItemURI(playlist, MAMediaKind::playlist);
        auto client = requireClient(client_);
        auto calling = client->call<QList<MATrack>>(MARequest::playlistTracks(uri.itemID, uri.provider),
                                                    std::nullopt, token);
        const QList<MATrack> found = co_await std::move(calling);
        QList<LibraryTrack> result;
        result.reserve(found.size());
        for (const MATrack& track : found)
            result.append(MAMapping::libraryTrack(track));
        co_return result;
    } catch (...) {
        std::rethrow_exception(map(std::current_exception()));
    }
}

QCoro::Task<SearchResults> MusicAssistantBackend::search(QString query, qint64 limit, Token token)
{
    try {
        const QString trimmed = query.trimmed();
        // A blank or whitespace-only query returns empty results before requireClient is called,
        // so it succeeds even while no client is held.
        if (trimmed.isEmpty())
            co_return SearchResults::empty();
        auto client = requireClient(client_);
        // Only artists, albums and tracks are requested; the limit is passed through unchanged.
        auto calling = client->call<MASearchResults>(
            MARequest::search(trimmed, {MAMediaKind::artist, MAMediaKind::album, MAMediaKind::track}, limit),
            std::nullopt, token);
        const MASearchResults found = co_await std::move(calling);
        SearchResults results;
        for (const MAArtist& artist : found.artists)
            results.artists.append(MAMapping::libraryArtist(artist));
        for (const MAAlbum& album : found.albums)
            results.albums.append(MAMapping::libraryAlbum(album));
        for (const MATrack& track : found.tracks)
            results.tracks.append(MAMapping::libraryTrack(track));
        co_return results;
    } catch (...) {
        std::rethrow_exception(map(std::current_exception()));
    }
}

// None of this passes through map: every failure is thrown directly as a MusicBackendError. Both a
// client and the connected base URL must be present before anything is requested.
QCoro::Task<QByteArray> MusicAssistantBackend::artwork(ArtworkRef ref, qint64 maxPixels, Token token)
{
    if (!client_ || !connectedBaseURL_)
        throw MusicBackendError::notConnected();
    const QString invalidAddress = QStringLiteral("The Music Assistant address is not valid.");
    // The path check runs before the URL is built, so an id containing "." or ".." pieces never
    // reaches the HTTP request.
    if (browsingLeavesImageProxy(ref.rawValue))
        throw MusicBackendError::backend(invalidAddress);
    const std::optional<QUrl> url = MAImageProxy::url(*connectedBaseURL_, ref.rawValue, MAImageProxy::size(maxPixels));
    if (!url)
        throw MusicBackendError::backend(invalidAddress);
    // The transport is copied into a local before the await, so the request uses the same object
    // across the suspension.
    auto http = http_;
    std::optional<MAHTTPResponse> response;
    try {
        // The request has a 15-second timeout and a response size cap of maxArtworkBytes.
        auto getting = http->get(*url, {}, 15s, maxArtworkBytes, token);
        response = co_await std::move(getting);
    } catch (const Support::CancelledError&) {
        throw;
    } catch (...) {
        qCDebug(lcMusicAssistantBackend) << "artwork not fetched";
        throw MusicBackendError::unreachable(QStringLiteral("Can't reach the Music Assistant server."));
    }
    // Any 2xx status returns the body. A 400 means the requested size was refused, a 404 is
    // reported as artwork being unsupported, and every other status becomes a generic backend
    // error.
    if (response->status >= 200 && response->status <= 299)
        co_return response->body;
    if (response->status == 400)
        throw MusicBackendError::backend(QStringLiteral("Music Assistant refused the artwork size."));
    if (response->status == 404)
        throw MusicBackendError::unsupported(BackendCapabilities::artwork);
    throw MusicBackendError::backend(QStringLiteral("Music Assistant could not provide the artwork."));
}

} // namespace MusicAssistantKit
