#include "FolderBackendKit/FolderIndexAssembly.h"

#include "FolderBackendKit/FolderArtwork.h"
#include "Support/NameOrder.h"

#include <QSet>

#include <algorithm>
#include <functional>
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
    std::vector<qsizetype> jobs; // the album's tracks by job, in playing order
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
std::vector<qsizetype> ranksOf(const Support::NameOrder& nameOrder, const QStringList& names)
{
    std::vector<qsizetype> ranks(size_t(names.size()));
    const QList<int> order = nameOrder.order(names);
    for (qsizetype place = 0; place < order.size(); ++place)
        ranks[size_t(order[place])] = place;
    return ranks;
}

QString assemblyNFC(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

// An album's jobs in playing order: by disc (none as 0), then track number (none after every
// number), then path in the file browser's order, equal paths in job order. Paths are compared
// only among tracks whose disc and number agree.
void sortInPlayingOrder(std::vector<qsizetype>& jobs, const std::vector<const FolderTrack*>& tracks,
                        const Support::NameOrder& nameOrder)
{
    const auto numbers = [&tracks](qsizetype job) {
        const auto& library = tracks[size_t(job)]->library;
        return std::pair(library.discNumber.value_or(0),
                         library.trackNumber.value_or(std::numeric_limits<qint64>::max()));
    };
    std::stable_sort(jobs.begin(), jobs.end(), [&](qsizetype a, qsizetype b) { return numbers(a) < numbers(b); });
    for (auto run = jobs.begin(); run != jobs.end();) {
        const auto runEnd = std::find_if(run, jobs.end(), [&](qsizetype job) { return numbers(job) != numbers(*run); });
        if (runEnd - run > 1) {
            QStringList paths;
            paths.reserve(runEnd - run);
            for (auto job = run; job != runEnd; ++job)
                paths.append(tracks[size_t(*job)]->relativePath);
            const std::vector<qsizetype> tied(run, runEnd);
            const QList<int> order = nameOrder.order(paths);
            for (qsizetype place = 0; place < order.size(); ++place)
                run[place] = tied[size_t(order[place])];
        }
        run = runEnd;
    }
}

// Whether the albums' tracks, in order and each with its album's artwork, are the previous
// index's tracks as they stand: every record is the previous one at the same place.
bool sameAsPrevious(const std::vector<BuiltAlbum>& built, const std::vector<const FolderTrack*>& tracks,
                    const QList<FolderTrack>& previous)
{
    qsizetype place = 0;
    for (const BuiltAlbum& album : built) {
        for (const qsizetype job : album.jobs) {
            if (place == previous.size() || tracks[size_t(job)] != previous.constData() + place
                || previous[place].library.artwork != album.album.artwork)
                return false;
            ++place;
        }
    }
    return place == previous.size();
}

} // namespace

FolderIndex FolderIndexAssembly::assemble(const FolderWalk& walk, const std::vector<const FolderTrack*>& tracks,
                                          QList<FolderSkippedFile> skipped, const QString& rootPath,
                                          const std::optional<FolderIndex>& previous,
                                          const ArtworkProbe& probe,
                                          const Support::CancellationToken& token)
{
    const Support::NameOrder nameOrder;

    // 1. The jobs with a track record, by album, in job order.
    std::vector<std::vector<qsizetype>> albumJobs(size_t(walk.albums.size()));
    qsizetype trackCount = 0;
    for (qsizetype job = 0; job < walk.jobs.size() && size_t(job) < tracks.size(); ++job) {
        if (tracks[size_t(job)]) {
            albumJobs[size_t(walk.jobs[job].albumKey)].push_back(job);
            ++trackCount;
        }
    }

    // 2. What the previous pass decided. Whether a track's path is among the previous index's:
    // a record taken over from it is; any other is looked up among its paths, made into a set
    // at the first need.
    QHash<MediaID, const LibraryAlbum*> previousAlbums;
    if (previous) {
        previousAlbums.reserve(previous->albums.size());
        for (const LibraryAlbum& album : previous->albums) {
            if (!previousAlbums.contains(album.id))
                previousAlbums.insert(album.id, &album);
        }
    }
    std::optional<QSet<QString>> previousPaths;
    const auto isPreviousPath = [&](const FolderTrack* record) {
        if (!previous)
            return false;
        const FolderTrack* const first = previous->tracks.constData();
        const std::less<const FolderTrack*> before;
        if (!before(record, first) && before(record, first + previous->tracks.size()))
            return true;
        if (!previousPaths) {
            previousPaths.emplace();
            previousPaths->reserve(previous->tracks.size());
            for (const FolderTrack& track : previous->tracks)
                previousPaths->insert(assemblyNFC(track.relativePath));
        }
        return previousPaths->contains(assemblyNFC(record->relativePath));
    };

    // 3. The albums that have tracks, in walk order.
    std::vector<BuiltAlbum> built;
    QStringList titles;
    for (qsizetype key = 0; key < walk.albums.size(); ++key) {
        const FolderWalk::Album& walkAlbum = walk.albums[key];
        std::vector<qsizetype>& jobs = albumJobs[size_t(key)];
        if (jobs.empty())
            continue;
        sortInPlayingOrder(jobs, tracks, nameOrder);

        token.throwIfCancelled();

        std::optional<ArtworkRef> artwork = FolderArtwork::imageRef(walkAlbum);
        if (!artwork) {
            const FolderTrack* firstTrack = tracks[size_t(jobs.front())];
            const auto previousAlbum = previousAlbums.constFind(walkAlbum.id);
            if (previousAlbum != previousAlbums.cend() && isPreviousPath(firstTrack))
                artwork = (*previousAlbum)->artwork;
            else if (probe(rootPath + u'/' + firstTrack->relativePath))
                artwork = ArtworkRef(QStringLiteral("embedded:") + firstTrack->relativePath);
        }

        const FolderWalk::Artist& artist = walk.artists[walkAlbum.artistKey];
        BuiltAlbum album;
        album.album = LibraryAlbum(walkAlbum.id, walkAlbum.title, artist.id, artist.name, walkAlbum.year,
                                   qint64(jobs.size()), std::move(artwork));
        album.jobs = std::move(jobs);
        album.synthetic = walkAlbum.synthetic;
        album.artistKey = walkAlbum.artistKey;
        titles.append(walkAlbum.title);
        built.push_back(std::move(album));
    }
    const std::vector<qsizetype> titleRanks = ranksOf(nameOrder, titles);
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
    const std::vector<qsizetype> nameRanks = ranksOf(nameOrder, sortNames);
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

    // 8. Each artist takes the artwork of the first album, in browsing order, with its id, none
    // included.
    QHash<MediaID, std::optional<ArtworkRef>> firstAlbumArtwork;
    firstAlbumArtwork.reserve(qsizetype(entries.size()));
    for (const BuiltAlbum& album : built) {
        if (album.album.artistID && !firstAlbumArtwork.contains(*album.album.artistID))
            firstAlbumArtwork.insert(*album.album.artistID, album.album.artwork);
    }
    QList<LibraryArtist> artists;
    artists.reserve(qsizetype(artistOrder.size()));
    for (const size_t i : artistOrder) {
        LibraryArtist artist = std::move(entries[i].artist);
        artist.artwork = firstAlbumArtwork.value(artist.id);
        artists.append(std::move(artist));
    }

    // 9. Skipped files by path.
    QStringList skippedPaths;
    skippedPaths.reserve(skipped.size());
    for (const FolderSkippedFile& file : skipped)
        skippedPaths.append(file.relativePath);
    QList<FolderSkippedFile> sortedSkipped;
    sortedSkipped.reserve(skipped.size());
    for (const int i : nameOrder.order(skippedPaths))
        sortedSkipped.append(std::move(skipped[i]));

    // The records, copied once into the index: album after album, each album's tracks taking its
    // artwork. The album and artist texts a file's tags repeat across its album are held once, by
    // the album's first track. When that would copy the previous index's tracks as they are (a
    // pass that found nothing changed), the index shares its list instead.
    const bool unchanged = previous && sameAsPrevious(built, tracks, previous->tracks);
    QList<FolderTrack> allTracks = unchanged ? previous->tracks : QList<FolderTrack>();
    if (!unchanged) {
        allTracks.reserve(trackCount); // never grows below: `first` stays valid
        for (const BuiltAlbum& album : built) {
            const FolderTrack* first = nullptr;
            for (const qsizetype job : album.jobs) {
                allTracks.append(*tracks[size_t(job)]);
                FolderTrack& track = allTracks.last();
                track.library.artwork = album.album.artwork;
                if (first) {
                    if (track.album == first->album)
                        track.album = first->album;
                    if (track.library.artistName == first->library.artistName)
                        track.library.artistName = first->library.artistName;
                } else {
                    first = &track;
                }
            }
        }
    }
    QList<LibraryAlbum> albums;
    albums.reserve(qsizetype(built.size()));
    for (BuiltAlbum& album : built)
        albums.append(std::move(album.album));
    return FolderIndex(FolderIndex::formatVersion, rootPath, FolderDates::now(), std::move(artists),
                       std::move(albums), std::move(allTracks), std::move(sortedSkipped));
}

} // namespace FolderBackendKit
