#include "SkinKit/Parsers/PlatformImage.h"

#include <QBuffer>
#include <QImageReader>

namespace SkinKit::PlatformImage {

std::optional<QSize> declaredSize(QByteArrayView bytes)
{
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid())
        return std::nullopt;
    return size;
}

QImage decode(QByteArrayView bytes, int maxSide, std::int64_t maxPixels)
{
    // The buffer only reads, so the member's bytes are not copied.
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() < 1 || size.height() < 1 || size.width() > maxSide
        || size.height() > maxSide || std::int64_t(size.width()) * size.height() > maxPixels)
        return QImage();
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return QImage();
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image.isNull() ? QImage() : image;
}

} // namespace SkinKit::PlatformImage
