/*
 * Builds FolderIndex values and keeps the summary tied to the lists. The constructor derives the
 * summary, empty() makes a folder's index with no items, and hasSameContent compares two indexes
 * apart from when they were built.
 */
#include "FolderBackendKit/FolderIndex.h"

#include "FolderBackendKit/FolderIndexCache.h"

namespace FolderBackendKit {

FolderIndex::FolderIndex(qint64 version, QString root, FolderDate builtAt,
                         QList<MusicBackendKit::LibraryArtist> artists,
                         QList<MusicBackendKit::LibraryAlbum> albums, QList<FolderTrack> tracks,
                         QList<FolderSkippedFile> skipped)
    : version(version), root(std::move(root)), builtAt(builtAt), artists(std::move(artists)),
      albums(std::move(albums)), tracks(std::move(tracks)), skipped(std::move(skipped))
{
    // Computed last, after every list has been moved in, so the counts are those of the stored
    // lists.
    summary = countedSummary();
}

FolderIndex FolderIndex::empty(const QString& root)
{
    return FolderIndex(formatVersion, FolderIndexCache::resolvedRootPath(root), FolderDates::now(),
                       {}, {}, {}, {});
}

bool FolderIndex::hasSameContent(const FolderIndex& other) const
{
    // builtAt and summary are left out, and the summary's counts follow from the lists compared
    // here.
    return version == other.version && root == other.root && artists == other.artists
        && albums == other.albums && tracks == other.tracks && skipped == other.skipped;
}

FolderIndexSummary FolderIndex::countedSummary() const
{
    return FolderIndexSummary{artists.size(), albums.size(), tracks.size(), skipped.size(), builtAt};
}

} // namespace FolderBackendKit
