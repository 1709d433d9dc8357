#include "SkinKit/Parsers/PlatformImage.h"

namespace SkinKit {

PlatformImage::PlatformImage(QByteArrayView bytes)
    : data_(QByteArray::fromRawData(bytes.data(), bytes.size()))
    , buffer_(&data_)
{
    // The buffer only reads, so the member's bytes are not copied.
    if (!buffer_.open(QIODevice::ReadOnly))
        return;
    reader_.setDevice(&buffer_);
    // PNG goes straight to Qt's own handler; anything else is recognised from its content, which
    // loads every image plugin installed.
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        reader_.setFormat("png");
    else
        reader_.setDecideFormatFromContent(true);
}

std::optional<QSize> PlatformImage::declaredSize()
{
    if (!declared_) {
        const QSize size = reader_.device() ? reader_.size() : QSize();
        declared_ = size.isValid() ? std::optional<QSize>(size) : std::nullopt;
    }
    return *declared_;
}

QImage PlatformImage::decode(int maxSide, std::int64_t maxPixels)
{
    const std::optional<QSize> size = declaredSize();
    if (!size || size->width() < 1 || size->height() < 1 || size->width() > maxSide
        || size->height() > maxSide || std::int64_t(size->width()) * size->height() > maxPixels)
        return QImage();
    QImage image;
    if (!reader_.read(&image) || image.isNull())
        return QImage();
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image.isNull() ? QImage() : image;
}

} // namespace SkinKit
