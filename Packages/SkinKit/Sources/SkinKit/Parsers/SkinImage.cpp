/*
 * Picks the decoder once, in the constructor, from the first two bytes, and routes both the size
 * probe and the decode to it.
 */
#include "SkinKit/Parsers/SkinImage.h"

#include "SkinKit/Parsers/BMPDecoder.h"

namespace SkinKit {

SkinImage::SkinImage(QByteArrayView bytes)
    : bytes_(bytes)
{
    if (!bytes.startsWith("BM"))
        platform_.emplace(bytes);
}

std::optional<QSize> SkinImage::declaredSize()
{
    if (platform_)
        return platform_->declaredSize();
    return BMPDecoder::declaredSize(bytes_);
}

QImage SkinImage::decode(int maxSide, std::int64_t maxPixels)
{
    if (platform_)
        return platform_->decode(maxSide, maxPixels);
    QImage image = BMPDecoder::decode(bytes_);
    // The bitmap decoder takes no caps, so the caller's limits are applied to the decoded image
    // rather than to a declared size.
    if (image.isNull() || image.width() > maxSide || image.height() > maxSide
        || std::int64_t(image.width()) * image.height() > maxPixels)
        return QImage();
    return image;
}

QImage SkinImage::decode(QByteArrayView bytes, int maxSide, std::int64_t maxPixels)
{
    return SkinImage(bytes).decode(maxSide, maxPixels);
}

} // namespace SkinKit
