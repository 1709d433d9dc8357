/*
 * Picks an album's cover reference from the image names found in its folder, and serves the bytes
 * behind a reference. data strips the "file:" or "embedded:" prefix and checks the remaining path
 * with resolve before anything is read. It then reads either the file or the audio file's embedded
 * picture. scaled re-encodes the result as JPEG only when the image is larger than the bound.
 * Every failure along the way surfaces as the same missing-art error.
 */
#include "FolderBackendKit/FolderArtwork.h"

#include "AudioCore/NowPlaying/EmbeddedArtworkLoader.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "Support/RegularFile.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace FolderBackendKit {

const QStringList& FolderArtwork::coverNames()
{
    static const QStringList names{
        QStringLiteral("cover.jpg"), QStringLiteral("cover.jpeg"), QStringLiteral("cover.png"),
        QStringLiteral("folder.jpg"), QStringLiteral("folder.jpeg"), QStringLiteral("folder.png"),
        QStringLiteral("front.jpg"), QStringLiteral("front.png"), QStringLiteral("album.jpg"),
        QStringLiteral("album.png")};
    return names;
}

std::optional<MusicBackendKit::ArtworkRef> FolderArtwork::imageRef(const FolderWalk::Album& album)
{
    if (!album.folderPath)
        return std::nullopt;
    // Names that differ only in case collapse to one key, and the spelling that comes first in
    // album.images is the one kept.
    QHash<QString, QString> spelled; // lower case -> as on disk; the first spelling wins
    for (const QString& name : album.images) {
        const QString lower = name.toLower();
        if (!spelled.contains(lower))
            spelled.insert(lower, name);
    }
    // Preference follows coverNames order, not the order on disk; with "Folder.JPG" and
    // "cover.png" present, cover.png wins.
    for (const QString& cover : coverNames()) {
        if (const auto found = spelled.constFind(cover); found != spelled.cend())
            return MusicBackendKit::ArtworkRef(QStringLiteral("file:") + *album.folderPath + u'/' + *found);
    }
    // The nested image path is used as it stands, without the album folder prefix.
    if (album.nestedImage)
        return MusicBackendKit::ArtworkRef(QStringLiteral("file:") + *album.nestedImage);
    return std::nullopt;
}

namespace {

MusicBackendKit::MusicBackendError artworkMissing()
{
    return MusicBackendKit::MusicBackendError::backend(QStringLiteral("The album art is missing."));
}

} // namespace

QByteArray FolderArtwork::data(const MusicBackendKit::ArtworkRef& ref, const QString& root, qint64 maxPixels)
{
    static const QString filePrefix = QStringLiteral("file:");
    static const QString embeddedPrefix = QStringLiteral("embedded:");
    const QString& text = ref.rawValue;
    QByteArray bytes;
    if (text.startsWith(filePrefix, Qt::CaseSensitive)) {
        const std::optional<QString> path = resolve(text.mid(filePrefix.size()), root);
        if (!path)
            throw artworkMissing();
        try {
            // Every read error, including the maxFileBytes limit, becomes the same missing-art
            // error, so callers never learn why the read failed.
            bytes = Support::readRegularFile(*path, maxFileBytes);
        } catch (const Support::RegularFileError&) {
            throw artworkMissing();
        }
    } else if (text.startsWith(embeddedPrefix, Qt::CaseSensitive)) {
        const std::optional<QString> path = resolve(text.mid(embeddedPrefix.size()), root);
        if (!path)
            throw artworkMissing();
        std::optional<QByteArray> picture = AudioCore::EmbeddedArtworkLoader::readPicture(*path);
        if (!picture)
            throw artworkMissing();
        bytes = std::move(*picture);
    } else {
        throw artworkMissing();
    }
    // When scaling is not needed or fails, the bytes go back exactly as read.
    if (std::optional<QByteArray> smaller = scaled(bytes, maxPixels))
        return std::move(*smaller);
    return bytes;
}

std::optional<QString> FolderArtwork::resolve(const QString& relativePath, const QString& root)
{
    // KeepEmptyParts makes "a//b", a leading or trailing "/", and an empty path each produce an
    // empty piece, which the loop below refuses.
    const QStringList pieces = relativePath.split(u'/', Qt::KeepEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    for (const QString& piece : pieces) {
        if (piece.isEmpty() || piece == u"." || piece == u"..")
            return std::nullopt;
    }
    return root + u'/' + relativePath;
}

std::optional<QByteArray> FolderArtwork::scaled(const QByteArray& bytes, qint64 maxPixels)
{
    // A bound of zero or less turns scaling off.
    if (maxPixels < 1)
        return std::nullopt;
    QByteArray source = bytes; // QBuffer wants a non-const array; this copy shares the data
    QBuffer buffer(&source);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    // The size comes from the image header, so an oversized image is refused before any pixels are
    // decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() < 1 || size.height() < 1)
        return std::nullopt;
    if (size.width() > maxDecodedEdge || size.height() > maxDecodedEdge)
        return std::nullopt;
    const int longer = std::max(size.width(), size.height());
    // A bound at or above the longer side means the image is already small enough.
    if (maxPixels >= longer)
        return std::nullopt;
    // Qt scales before it applies the orientation, so the longer side is scaled to the bound
    // in the stored orientation; a uniform scale keeps the aspect either way.
    const double factor = double(maxPixels) / double(longer);
    // For example, 3000×2000 with a bound of 600 gives a factor of 0.2 and a target of 600×400.
    // The max(1, …) keeps a thin side from rounding to zero: 5000×2 scaled to 500 gives 500×1.
    const QSize target(std::max(1, int(std::lround(size.width() * factor))),
                       std::max(1, int(std::lround(size.height() * factor))));
    reader.setScaledSize(target);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QByteArray jpeg;
    QBuffer output(&jpeg);
    if (!output.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(85);
    if (!writer.write(image))
        return std::nullopt;
    return jpeg;
}

} // namespace FolderBackendKit
