// The music folder's artwork references: "file:" + a cover image's path below the music folder,
// or "embedded:" + an audio file's path (the picture in its tags). This part holds the cover
// file names and picks an album folder's cover; both are pure and read no files.
#pragma once

#include "FolderBackendKit/FolderWalk.h"
#include "MusicBackendKit/ArtworkRef.h"

#include <QStringList>

#include <optional>

namespace FolderBackendKit {

class FolderArtwork {
public:
    // The ten cover file names, lower case, in order of preference: "cover.jpg" ... "album.png".
    static const QStringList& coverNames();

    // "file:" + the album folder's path + "/" + its most preferred cover image as spelled on
    // disk, else "file:" + the nested image; none for an album without a folder of its own.
    static std::optional<MusicBackendKit::ArtworkRef> imageRef(const FolderWalk::Album& album);
};

} // namespace FolderBackendKit
