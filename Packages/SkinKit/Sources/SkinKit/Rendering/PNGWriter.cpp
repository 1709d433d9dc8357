/*
 * Turns images into PNG bytes and files, and reads image files back. data reports failure as an
 * empty optional and write as exceptions. write encodes with standard compression first, so a
 * failed encode never touches the disk, then streams the bytes through a QSaveFile and commits
 * only after every byte was written.
 */
#include "SkinKit/Rendering/PNGWriter.h"

#include "SkinKit/Rendering/FastPNGEncoder.h"
#include "Support/AtomicFile.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace SkinKit {

QString PNGWriter::WriteError::description() const
{
    switch (kind) {
    case Kind::encodingFailed:
        return QStringLiteral("could not encode PNG");
    }
    // Reached only when kind holds a value outside the enumeration, and then the description is
    // empty.
    return {};
}

std::optional<QByteArray> PNGWriter::data(const QImage& image, Compression compression)
{
    if (image.isNull())
        return std::nullopt;
    if (compression == Compression::fast)
        return FastPNGEncoder::encode(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

void PNGWriter::write(const QImage& image, const QString& path)
{
    using Support::AtomicFileError;

    const std::optional<QByteArray> bytes = data(image);
    if (!bytes)
        throw WriteError(WriteError::Kind::encodingFailed);

    QSaveFile file(path);
    // Without this, QSaveFile may write straight into the target when it cannot create a temporary
    // file, which could leave the target half-written.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw AtomicFileError(AtomicFileError::Kind::notWritable, path, file.errorString());
    if (file.write(*bytes) != bytes->size()) {
        // The reason is read before cancelWriting so it names the failed write. Cancelling
        // discards the temporary file and leaves the target as it was.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw AtomicFileError(AtomicFileError::Kind::writeFailed, path, reason);
    }
    if (!file.commit())
        throw AtomicFileError(AtomicFileError::Kind::writeFailed, path, file.errorString());
}

QImage PNGWriter::read(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

} // namespace SkinKit
