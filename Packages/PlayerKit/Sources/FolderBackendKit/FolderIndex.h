// The complete library of one music folder, held as one value: its artists, albums and tracks
// as the backend contract's records, the files found but not indexed, and the counts. Artist
// and album records never carry a favourite flag, track records neither a favourite flag nor a
// playlist position. `summary` always matches the four lists and `builtAt`: the constructor
// computes it, and code that changes a list or the date afterwards sets it to match.
#pragma once

#include "FolderBackendKit/FolderDate.h"
#include "FolderBackendKit/FolderIndexSummary.h"
#include "FolderBackendKit/FolderSkippedFile.h"
#include "FolderBackendKit/FolderTrack.h"
#include "MusicBackendKit/LibraryAlbum.h"
#include "MusicBackendKit/LibraryArtist.h"
#include "Support/HashCombine.h"

#include <QList>
#include <QString>

namespace FolderBackendKit {

struct FolderIndex {
    static constexpr qint64 formatVersion = 1;

    qint64 version = formatVersion;
    QString root; // the resolved root path (FolderIndexCache::resolvedRootPath)
    FolderDate builtAt = 0;
    QList<MusicBackendKit::LibraryArtist> artists; // display order
    QList<MusicBackendKit::LibraryAlbum> albums; // display order
    QList<FolderTrack> tracks; // album after album, each album in playing order
    QList<FolderSkippedFile> skipped;
    FolderIndexSummary summary;

    FolderIndex() = default;
    FolderIndex(qint64 version, QString root, FolderDate builtAt,
                QList<MusicBackendKit::LibraryArtist> artists,
                QList<MusicBackendKit::LibraryAlbum> albums, QList<FolderTrack> tracks,
                QList<FolderSkippedFile> skipped);

    // Version 1, the resolved path of `root`, built now, no items.
    static FolderIndex empty(const QString& root);

    // Equal version, root and lists, whatever the build dates say.
    bool hasSameContent(const FolderIndex& other) const;

    // The summary of the lists and builtAt as they are now.
    FolderIndexSummary countedSummary() const;

    friend bool operator==(const FolderIndex&, const FolderIndex&) = default;
    friend size_t qHash(const FolderIndex& i, size_t seed = 0)
    {
        return Support::hashFields(seed, i.version, i.root, i.builtAt, i.artists, i.albums,
                                   i.tracks, i.skipped, i.summary);
    }
};

} // namespace FolderBackendKit
