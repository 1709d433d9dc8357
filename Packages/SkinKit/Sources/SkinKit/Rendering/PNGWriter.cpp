#include "SkinKit/Rendering/PNGWriter.h"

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
    return {};
}

namespace {

// Qt maps a PNG quality of 0…100 to zlib levels 9…0; 85 is level 1.
constexpr int fastQuality = 85;

bool isOpaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_ARGB32)
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
}

} // namespace

std::optional<QByteArray> PNGWriter::data(const QImage& image, Compression compression)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&buffer, "png");
    if (compression == Compression::fast) {
        writer.setQuality(fastQuality);
        // Three channels to filter and deflate instead of four; the pixels are the same.
        if (image.hasAlphaChannel() && isOpaque(image))
            return writer.write(image.convertToFormat(QImage::Format_RGB32)) ? std::optional(bytes) : std::nullopt;
    }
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
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw AtomicFileError(AtomicFileError::Kind::notWritable, path, file.errorString());
    if (file.write(*bytes) != bytes->size()) {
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
