// The result of a search: artists, albums and tracks, each in the order the source returned them.
#pragma once

#include "MusicBackendKit/LibraryAlbum.h"
#include "MusicBackendKit/LibraryArtist.h"
#include "MusicBackendKit/LibraryTrack.h"
#include "Support/HashCombine.h"

#include <QList>

namespace MusicBackendKit {

struct SearchResults {
    QList<LibraryArtist> artists;
    QList<LibraryAlbum> albums;
    QList<LibraryTrack> tracks;

    static SearchResults empty() { return {}; }
    bool isEmpty() const { return artists.isEmpty() && albums.isEmpty() && tracks.isEmpty(); }

    friend bool operator==(const SearchResults&, const SearchResults&) = default;
    friend size_t qHash(const SearchResults& r, size_t seed = 0)
    {
        return Support::hashFields(seed, r.artists, r.albums, r.tracks);
    }
};

} // namespace MusicBackendKit
