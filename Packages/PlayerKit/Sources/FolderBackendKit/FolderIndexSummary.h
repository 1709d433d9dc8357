// The counts of a folder index with its build date, and the one-line text the settings show:
// "12 artists, 40 albums, 512 tracks, 3 files skipped".
#pragma once

#include "FolderBackendKit/FolderDate.h"
#include "Support/HashCombine.h"

#include <QString>

namespace FolderBackendKit {

struct FolderIndexSummary {
    qint64 artists = 0;
    qint64 albums = 0;
    qint64 tracks = 0;
    qint64 skipped = 0;
    FolderDate builtAt = 0;

    // The counts joined with ", "; the skipped part only when files were skipped.
    QString text() const;

    friend bool operator==(const FolderIndexSummary&, const FolderIndexSummary&) = default;
    friend size_t qHash(const FolderIndexSummary& s, size_t seed = 0)
    {
        return Support::hashFields(seed, s.artists, s.albums, s.tracks, s.skipped, s.builtAt);
    }
};

} // namespace FolderBackendKit
