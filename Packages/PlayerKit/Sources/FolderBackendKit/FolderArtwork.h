// The music folder's artwork references: "file:" + a cover image's path below the music folder,
// or "embedded:" + an audio file's path (the picture in its tags). This part holds the cover
// file names and picks an album folder's cover (both pure), and serves a reference's image
// bytes, reduced to a bound (blocking; the backend runs it on a worker).
//
// Serving refuses, as the one error backend("The album art is missing."): any other prefix
// (case counts), a path that could leave the music folder, a file above 64 MiB (checked before
// reading), a file that is not a regular file or cannot be read, an audio file without a
// picture. Image bytes are decoded only when their declared size is known, at most 8,192 px a
// side, and larger than the bound; otherwise, and when decoding fails, the bytes go back as read.
#pragma once

#include "FolderBackendKit/FolderWalk.h"
#include "MusicBackendKit/ArtworkRef.h"

#include <QByteArray>
#include <QString>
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

    // The largest "file:" image served, in bytes.
    static constexpr qint64 maxFileBytes = 64 * 1024 * 1024;
    // The longest side decoded; larger images are handed back as read (the artwork cache
    // refuses them too).
    static constexpr int maxDecodedEdge = 8192;

    // The image of `ref` below `root` (a folder path), a JPEG at most `maxPixels` on its longer
    // side when the image is larger. Blocking. Throws MusicBackendError::backend.
    static QByteArray data(const MusicBackendKit::ArtworkRef& ref, const QString& root, qint64 maxPixels);

private:
    // root + "/" + relativePath, when every "/"-separated piece is a name (not empty, ".", "..").
    static std::optional<QString> resolve(const QString& relativePath, const QString& root);
    // The JPEG (quality 85) of the image at `maxPixels` on its longer side; none when the bytes
    // should be kept as they are.
    static std::optional<QByteArray> scaled(const QByteArray& bytes, qint64 maxPixels);
};

} // namespace FolderBackendKit
