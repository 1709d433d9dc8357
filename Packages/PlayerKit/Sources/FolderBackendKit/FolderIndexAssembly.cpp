#include "FolderBackendKit/FolderIndexAssembly.h"

#include "FolderBackendKit/FolderArtwork.h"
#include "Support/NameOrder.h"

#include <QSet>

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace FolderBackendKit {

using MusicBackendKit::ArtworkRef;
using MusicBackendKit::LibraryAlbum;
using MusicBackendKit::LibraryArtist;
using MusicBackendKit::MediaID;

namespace {

struct BuiltAlbum {
    LibraryAlbum album;
    QList<FolderTrack> tracks;
    qsizetype artistKey = 0; // the artist's index in the walk
    qsizetype artistOrder = 0;
    bool synthetic = false;
    qsizetype titleRank = 0; // the title's place in the file browser's order of all titles
};

struct ArtistEntry {
    qsizetype key = 0;
    LibraryArtist artist;
};

// Each name's place in the file browser's order; equal names rank in their given order, so
// sorting by rank is a stable sort by name.
std::vector<qsizetype> ranksOf(const QStringList& names)
{
    std::vector<qsizetype> ranks(size_t(names.size()));
    const QList<int> order = Support::NameOrder::sorted(names);
    for (qsizetype place = 0; place < order.size(); ++place)
        ranks[size_t(order[place])] = place;
    return ranks;
}

QString assemblyNFC(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

} // namespace

FolderIndex FolderIndexAssembly::assemble(const FolderWalk& walk,
                                          const QHash<qsizetype, FolderTrack>& tracks,
                                          QList<FolderSkippedFile> skipped, const QString& rootPath,
                                          const std::optional<FolderIndex>& previous,
                                          const ArtworkProbe& probe,
                                          const Support::CancellationToken& token)
{
    // 1. Tracks by album, in job order.
    std::vector<QList<FolderTrack>> albumTracks(size_t(walk.albums.size()));
    for (qsizetype job = 0; job < walk.jobs.size(); ++job) {
        if (const auto found = tracks.constFind(job); found != tracks.cend())
            albumTracks[size_t(walk.jobs[job].albumKey)].append(*found);
    }

    // 2. What the previous pass decided.
    QHash<MediaID, LibraryAlbum> previousAlbums;
    QSet<QString> previousPaths;
    if (previous) {
        for (const LibraryAlbum& album : previous->albums) {
            if (!previousAlbums.contains(album.id))
                previousAlbums.insert(album.id, album);
        }
        for (const FolderTrack& track : previous->tracks)
            previousPaths.insert(assemblyNFC(track.relativePath));
    }

    // The paths of all tracks ranked once, album after album.
    QStringList paths;
    std::vector<qsizetype> firstPath(albumTracks.size() + 1, 0);
    for (size_t album = 0; album < albumTracks.size(); ++album) {
        firstPath[album] = paths.size();
        for (const FolderTrack& track : albumTracks[album])
            paths.append(track.relativePath);
    }
    const std::vector<qsizetype> pathRanks = ranksOf(paths);

    // 3. The albums that have tracks, in walk order.
    std::vector<BuiltAlbum> built;
    QStringList titles;
    for (qsizetype key = 0; key < walk.albums.size(); ++key) {
        const FolderWalk::Album& walkAlbum = walk.albums[key];
        const QList<FolderTrack>& unsorted = albumTracks[size_t(key)];
        if (unsorted.isEmpty())
            continue;

        std::vector<qsizetype> order(size_t(unsorted.size()));
        std::iota(order.begin(), order.end(), 0);
        const auto sortKey = [&](qsizetype i) {
            const auto& library = unsorted[i].library;
            return std::tuple(library.discNumber.value_or(0),
                              library.trackNumber.value_or(std::numeric_limits<qint64>::max()),
                              pathRanks[size_t(firstPath[size_t(key)] + i)]);
        };
        std::stable_sort(order.begin(), order.end(),
                         [&](qsizetype a, qsizetype b) { return sortKey(a) < sortKey(b); });
        QList<FolderTrack> sorted;
        sorted.reserve(unsorted.size());
        for (const qsizetype i : order)
            sorted.append(unsorted[i]);

        token.throwIfCancelled();

        std::optional<ArtworkRef> artwork = FolderArtwork::imageRef(walkAlbum);
        if (!artwork) {
            const QString& firstFile = sorted.first().relativePath;
            const auto previousAlbum = previousAlbums.constFind(walkAlbum.id);
            if (previousPaths.contains(assemblyNFC(firstFile)) && previousAlbum != previousAlbums.cend())
                artwork = previousAlbum->artwork;
            else if (probe(rootPath + u'/' + firstFile))
                artwork = ArtworkRef(QStringLiteral("embedded:") + firstFile);
        }
        for (FolderTrack& track : sorted)
            track.library.artwork = artwork;

        const FolderWalk::Artist& artist = walk.artists[walkAlbum.artistKey];
        BuiltAlbum album;
        album.album = LibraryAlbum(walkAlbum.id, walkAlbum.title, artist.id, artist.name,
                                   walkAlbum.year, sorted.size(), artwork);
        album.tracks = std::move(sorted);
        album.synthetic = walkAlbum.synthetic;
        album.artistKey = walkAlbum.artistKey;
        titles.append(walkAlbum.title);
        built.push_back(std::move(album));
    }
    const std::vector<qsizetype> titleRanks = ranksOf(titles);
    for (size_t i = 0; i < built.size(); ++i)
        built[i].titleRank = titleRanks[i];

    // 4.-6. The artists that kept an album, in browsing order: by sort name, the unknown artist
    // of loose top-level files last.
    QSet<qsizetype> artistsWithAlbums;
    for (const BuiltAlbum& album : built)
        artistsWithAlbums.insert(album.artistKey);
    std::vector<ArtistEntry> entries;
    QStringList sortNames;
    for (qsizetype key = 0; key < walk.artists.size(); ++key) {
        const FolderWalk::Artist& artist = walk.artists[key];
        if (!artistsWithAlbums.contains(key))
            continue;
        entries.push_back(ArtistEntry{key, LibraryArtist(artist.id, artist.name, artist.sortName, std::nullopt)});
        sortNames.append(artist.sortName);
    }
    const std::vector<qsizetype> nameRanks = ranksOf(sortNames);
    std::vector<size_t> artistOrder(entries.size());
    std::iota(artistOrder.begin(), artistOrder.end(), size_t(0));
    const auto isUnknown = [&](size_t i) { return entries[i].artist.id.rawValue == QLatin1String("."); };
    std::stable_sort(artistOrder.begin(), artistOrder.end(), [&](size_t a, size_t b) {
        return std::tuple(isUnknown(a), nameRanks[a]) < std::tuple(isUnknown(b), nameRanks[b]);
    });
    QHash<qsizetype, qsizetype> orderOfArtistKey;
    for (size_t place = 0; place < artistOrder.size(); ++place)
        orderOfArtistKey.insert(entries[artistOrder[place]].key, qsizetype(place));
    for (BuiltAlbum& album : built)
        album.artistOrder = orderOfArtistKey.value(album.artistKey);

    // 7. Albums: by artist, found folders before synthetic albums, by year (none last), title.
    std::stable_sort(built.begin(), built.end(), [](const BuiltAlbum& a, const BuiltAlbum& b) {
        const auto key = [](const BuiltAlbum& album) {
            return std::tuple(album.artistOrder, album.synthetic, !album.album.year.has_value(),
                              album.album.year.value_or(0), album.titleRank);
        };
        return key(a) < key(b);
    });

    // 8. Each artist takes its first album's artwork, none included.
    QList<LibraryArtist> artists;
    artists.reserve(qsizetype(artistOrder.size()));
    for (const size_t i : artistOrder) {
        LibraryArtist artist = entries[i].artist;
        for (const BuiltAlbum& album : built) {
            if (album.album.artistID == artist.id) {
                artist.artwork = album.album.artwork;
                break;
            }
        }
        artists.append(std::move(artist));
    }

    // 9. Skipped files by path.
    QStringList skippedPaths;
    for (const FolderSkippedFile& file : skipped)
        skippedPaths.append(file.relativePath);
    QList<FolderSkippedFile> sortedSkipped;
    sortedSkipped.reserve(skipped.size());
    for (const int i : Support::NameOrder::sorted(skippedPaths))
        sortedSkipped.append(std::move(skipped[i]));

    QList<LibraryAlbum> albums;
    QList<FolderTrack> allTracks;
    for (BuiltAlbum& album : built) {
        albums.append(std::move(album.album));
        allTracks.append(std::move(album.tracks));
    }
    return FolderIndex(FolderIndex::formatVersion, rootPath, FolderDates::now(), std::move(artists),
                       std::move(albums), std::move(allTracks), std::move(sortedSkipped));
}

} // namespace FolderBackendKit
