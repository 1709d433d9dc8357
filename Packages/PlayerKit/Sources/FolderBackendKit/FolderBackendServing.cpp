// The folder backend's serving half: pages of the index through the lookup maps, search,
// artwork, the This Mac output and playback. Browsing answers from memory on the main thread;
// search scans an implicitly shared copy of the index on a worker (and stops when its caller
// cancels it), artwork and the existence checks of play run on a worker too, and play hands its
// items to the output on the main thread.
//
// The served index is read only through the const reference servedIndex() gives. Its lists are
// shared with whoever else holds the index: a scan (which keeps the previous index), a search,
// the index being freed after an unchanged scan. A non-const access to a shared list
// (QList::operator[]) copies the whole list first, and on a large folder that copy stalls the
// main thread.
#include "FolderBackendKit/FolderArtwork.h"
#include "FolderBackendKit/FolderBackend.h"
#include "FolderBackendKit/FolderBackendLog.h"
#include "LocalPlayback/LocalPlayerOutput.h"
#include "LocalPlayback/LocalQueueItem.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "Support/ThreadHop.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>

namespace FolderBackendKit {

using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryAlbum;
using MusicBackendKit::LibraryArtist;
using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::OutputDevice;
using MusicBackendKit::Page;
using MusicBackendKit::PageRequest;
using MusicBackendKit::SearchResults;

namespace {

// Case and diacritics folded for the search's substring test, with no locale: canonical
// decomposition, non-spacing marks dropped, then Unicode case folding.
QString folderSearchFolded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            kept.append(c);
    }
    return kept.toCaseFolded();
}

// Whether the folded form of `text` contains `folded` (a folded query). A text of ASCII
// characters alone is its own decomposition without marks, and Qt's case-insensitive search
// folds each character as toCaseFolded does, so such a text is searched as it stands, without
// making its folded copy.
bool folderSearchContains(const QString& text, const QString& folded)
{
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.contains(folded, Qt::CaseInsensitive);
    return folderSearchFolded(text).contains(folded);
}

// The first `limit` records whose field matches, in list order. A search that a newer one has
// replaced stops: on a large folder each scans its lists for a while.
template <typename T, typename Field>
QList<T> folderSearchMatches(const QList<T>& list, const QString& folded, qint64 limit,
                             const Support::CancellationToken& token, Field field)
{
    QList<T> found;
    for (qsizetype i = 0; i < list.size() && found.size() < limit; ++i) {
        if (i % 4096 == 0)
            token.throwIfCancelled();
        if (folderSearchContains(field(list[i]), folded))
            found.append(list[i]);
    }
    return found;
}

bool folderPathExists(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

QString FolderBackend::sourceID() const
{
    return QStringLiteral("folder");
}

QString FolderBackend::displayName() const
{
    return QStringLiteral("Local Folder");
}

BackendCapabilities FolderBackend::capabilities() const
{
    return BackendCapabilities::search | BackendCapabilities::artwork
        | BackendCapabilities::localOutput;
}

template <typename T>
QList<T> FolderBackend::slice(const QList<T>& list, const PageRequest& page)
{
    const qint64 start = std::max<qint64>(page.offset, 0);
    if (start >= list.size())
        return {};
    const qint64 end = std::min<qint64>(start + std::max<qint64>(page.limit, 0), list.size());
    return list.mid(start, end - start);
}

QCoro::Task<Page<LibraryArtist>> FolderBackend::artists(PageRequest page, Token)
{
    if (!index_)
        throw MusicBackendError::notConnected();
    const FolderIndex& index = *servedIndex();
    qCDebug(lcFolderBackend, "artists: %ld", long(index.artists.size()));
    co_return Page<LibraryArtist>::make(slice(index.artists, page), page, index.artists.size());
}

QCoro::Task<Page<LibraryAlbum>> FolderBackend::albums(std::optional<MediaID> artist, PageRequest page, Token)
{
    if (!index_)
        throw MusicBackendError::notConnected();
    const FolderIndex& index = *servedIndex();
    if (!artist)
        co_return Page<LibraryAlbum>::make(slice(index.albums, page), page, index.albums.size());
    const auto entry = lookup_.albumsByArtist.constFind(*artist);
    if (artist->kind != MediaKind::artist || entry == lookup_.albumsByArtist.cend())
        throw MusicBackendError::notFound(*artist);
    QList<LibraryAlbum> albums;
    albums.reserve(entry->size());
    for (const qsizetype position : *entry)
        albums.append(index.albums[position]);
    co_return Page<LibraryAlbum>::make(slice(albums, page), page, albums.size());
}

QCoro::Task<QList<LibraryTrack>> FolderBackend::tracks(MediaID album, Token)
{
    if (!index_)
        throw MusicBackendError::notConnected();
    const FolderIndex& index = *servedIndex();
    const auto entry = lookup_.tracksByAlbum.constFind(album);
    if (album.kind != MediaKind::album || entry == lookup_.tracksByAlbum.cend())
        throw MusicBackendError::notFound(album);
    QList<LibraryTrack> tracks;
    tracks.reserve(entry->size());
    for (const qsizetype position : *entry)
        tracks.append(index.tracks[position].library);
    co_return tracks;
}

QCoro::Task<Page<MusicBackendKit::LibraryPlaylist>> FolderBackend::playlists(PageRequest, Token)
{
    throw MusicBackendError::unsupported(BackendCapabilities::playlists);
    co_return {};
}

QCoro::Task<QList<LibraryTrack>> FolderBackend::tracksOfPlaylist(MediaID, Token)
{
    throw MusicBackendError::unsupported(BackendCapabilities::playlists);
    co_return {};
}

QCoro::Task<SearchResults> FolderBackend::search(QString query, qint64 limit, Token token)
{
    if (!index_)
        throw MusicBackendError::notConnected();
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty() || limit <= 0)
        co_return SearchResults::empty();
    const FolderIndex index = *servedIndex(); // implicitly shared: the lists are not copied
    auto matching = Support::runOnWorker([index, trimmed, limit, token] {
        const QString folded = folderSearchFolded(trimmed);
        SearchResults results;
        results.artists = folderSearchMatches(index.artists, folded, limit, token,
                                              [](const LibraryArtist& a) -> const QString& { return a.name; });
        results.albums = folderSearchMatches(index.albums, folded, limit, token,
                                             [](const LibraryAlbum& a) -> const QString& { return a.title; });
        const QList<FolderTrack> tracks = folderSearchMatches(
            index.tracks, folded, limit, token, [](const FolderTrack& t) -> const QString& { return t.library.title; });
        for (const FolderTrack& track : tracks)
            results.tracks.append(track.library);
        return results;
    });
    co_return co_await std::move(matching);
}

QCoro::Task<QByteArray> FolderBackend::artwork(MusicBackendKit::ArtworkRef ref, qint64 maxPixels, Token)
{
    if (!root_)
        throw MusicBackendError::notConnected();
    const QString root = *root_;
    auto reading = Support::runOnWorker([ref, root, maxPixels] { return FolderArtwork::data(ref, root, maxPixels); });
    co_return co_await std::move(reading);
}

QCoro::Task<QList<OutputDevice>> FolderBackend::outputs(Token)
{
    co_return QList<OutputDevice>{OutputDevice::thisMac()};
}

QCoro::Task<void> FolderBackend::play(QList<MediaID> items, OutputDevice::ID on, MusicBackendKit::PlayMode mode,
                                      Token)
{
    if (on != OutputDevice::thisMacID())
        throw MusicBackendError::unknownOutput(on);
    if (!index_ || !root_)
        throw MusicBackendError::notConnected();
    const FolderIndex& index = *servedIndex();

    QList<qsizetype> positions;
    for (const MediaID& id : items) {
        switch (MediaKind::Value(id.kind)) {
        case MediaKind::artist: {
            const auto albums = lookup_.albumsByArtist.constFind(id);
            if (albums == lookup_.albumsByArtist.cend())
                throw MusicBackendError::notFound(id);
            for (const qsizetype album : *albums)
                positions.append(lookup_.tracksByAlbum.value(index.albums[album].id));
            break;
        }
        case MediaKind::album: {
            const auto tracks = lookup_.tracksByAlbum.constFind(id);
            if (tracks == lookup_.tracksByAlbum.cend())
                throw MusicBackendError::notFound(id);
            positions.append(*tracks);
            break;
        }
        case MediaKind::track: {
            const auto track = lookup_.trackIndex.constFind(id);
            if (track == lookup_.trackIndex.cend())
                throw MusicBackendError::notFound(id);
            positions.append(*track);
            break;
        }
        case MediaKind::playlist:
        case MediaKind::radio:
            throw MusicBackendError::unsupported(BackendCapabilities::playlists);
        }
    }

    QList<FolderTrack> chosen;
    chosen.reserve(positions.size());
    for (const qsizetype position : positions)
        chosen.append(index.tracks[position]);
    const QString root = *root_;
    const QPointer<LocalPlayback::LocalPlayerOutput> output = output_;
    auto checking = Support::runOnWorker([chosen, root] {
        QList<LocalPlayback::LocalQueueItem> found;
        found.reserve(chosen.size());
        for (const FolderTrack& track : chosen) {
            if (!folderPathExists(track.url(root))) {
                qCInfo(lcFolderBackend, "skipped a track that is no longer on disk");
                continue;
            }
            found.append(LocalPlayback::LocalQueueItem{track.audioTrack(root), track.library.id});
        }
        return found;
    });
    const QList<LocalPlayback::LocalQueueItem> found = co_await std::move(checking);
    if (found.isEmpty())
        throw MusicBackendError::backend(QStringLiteral("None of these tracks is on disk any more."));
    if (output)
        output->play(found, mode);
}

QCoro::Task<void> FolderBackend::transport(MusicBackendKit::TransportCommand command, OutputDevice::ID on, Token)
{
    if (on != OutputDevice::thisMacID())
        throw MusicBackendError::unknownOutput(on);
    if (output_)
        output_->perform(command);
    co_return;
}

Support::Channel<MusicBackendKit::NowPlaying> FolderBackend::nowPlaying(OutputDevice::ID on)
{
    if (on == OutputDevice::thisMacID() && output_)
        return output_->nowPlaying();
    return Support::Channel<MusicBackendKit::NowPlaying>::finished();
}

} // namespace FolderBackendKit
