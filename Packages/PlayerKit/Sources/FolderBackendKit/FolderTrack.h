// One indexed track: the library record the backend serves, with the place, size and date of
// its file, and the album text the player shows.
#pragma once

#include "AudioCore/Track.h"
#include "FolderBackendKit/FolderDate.h"
#include "MusicBackendKit/LibraryTrack.h"
#include "Support/HashCombine.h"

#include <QString>

#include <optional>

namespace FolderBackendKit {

struct FolderTrack {
    MusicBackendKit::LibraryTrack library; // id of kind track
    QString relativePath; // below the music folder, "/"-separated, no leading "/"
    qint64 fileSize = 0; // bytes, when indexed
    FolderDate modified = 0; // content modification date, when indexed
    std::optional<QString> album; // the file's album tag, else the album folder's title

    // The root path, "/" and the relative path joined as text.
    QString url(const QString& root) const;
    // The playable record: a fresh id on every call, duration 0 when the record has none.
    AudioCore::Track audioTrack(const QString& root) const;

    friend bool operator==(const FolderTrack&, const FolderTrack&) = default;
    friend size_t qHash(const FolderTrack& t, size_t seed = 0)
    {
        return Support::hashFields(seed, t.library, t.relativePath, t.fileSize, t.modified, t.album);
    }
};

} // namespace FolderBackendKit

// Implicitly shared Qt values and plain numbers, which move by copying their bytes: an index's
// list of tracks grows by reallocation instead of moving each record.
Q_DECLARE_TYPEINFO(FolderBackendKit::FolderTrack, Q_RELOCATABLE_TYPE);
