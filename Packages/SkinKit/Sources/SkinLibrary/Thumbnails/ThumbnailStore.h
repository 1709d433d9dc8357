// The thumbnail cache's folder on disk: one PNG per skin and an empty marker per skin whose
// render failed, in a folder named after the format version.
//
//   <root>/r<version>/<hash>-275x116.png      the thumbnail
//   <root>/r<version>/<hash>-275x116.failed   the failure marker
//   <root>/r<version>/.<hash>-275x116.png.<random>.tmp   a write being staged
//
// Any other entry of the root whose name begins with "r" belongs to another version and is
// deleted by prepare(). Writes are staged in a hidden file of the version folder and renamed over
// the target, so a reader never sees half a PNG; a staged file that a crash left behind is
// deleted by prepare() once it is an hour old (the hour spares a write in flight).
//
// A plain value: safe to copy to any thread; its operations are not serialised against each
// other (the folder is the state). Paths are local file-system paths, not URLs.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtGlobal>

namespace SkinLibrary {

class ThumbnailStore {
public:
    struct SweepResult {
        qint64 removed = 0;
        qint64 remaining = 0; // bytes of the PNG files left, by this reckoning
        friend bool operator==(const SweepResult&, const SweepResult&) = default;
    };

    ThumbnailStore(QString root, qint64 version);

    const QString& root() const { return root_; }
    qint64 version() const { return version_; }
    // <root>/r<version>
    QString versionFolder() const;

    // No file-system access.
    QString url(const QString& hash) const;
    QString markerURL(const QString& hash) const;

    // Creates the version folder (with the root) and deletes every other root entry whose name
    // begins with "r"; returns how many it deleted. Also deletes staged writes older than an
    // hour (not counted). Failures are ignored.
    qint64 prepare() const;

    // The hash's thumbnail, fully decoded, as ARGB32 premultiplied; a null image when the file
    // is missing, unreadable or not a PNG.
    QImage readPNG(const QString& hash) const;

    // Stores the bytes as the hash's thumbnail; on failure creates the version folder and tries
    // once more. Throws Support::AtomicFileError.
    void write(const QByteArray& bytes, const QString& hash) const;

    // Creates (or empties) the hash's failure marker; on failure creates the version folder and
    // tries once more. Never reports failure.
    void writeFailedMarker(const QString& hash) const noexcept;

    // Deletes the root and everything below it. Throws Support::PlainError with the system's
    // reason.
    void removeAll() const;

    // Deletes the oldest PNG files (by modification date, a missing date first, stable) until
    // their total is at most (limitBytes / 4) × 3; nothing when the total is within limitBytes.
    // Markers and other files are neither counted nor deleted.
    SweepResult sweep(qint64 limitBytes) const;

private:
    QString fileName(const QString& hash, const char* extension) const;

    QString root_;
    qint64 version_;
};

} // namespace SkinLibrary
