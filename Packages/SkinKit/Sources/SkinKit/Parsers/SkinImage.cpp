#include "SkinKit/Parsers/SkinImage.h"

#include "SkinKit/Parsers/BMPDecoder.h"
#include "SkinKit/Parsers/PlatformImage.h"

namespace SkinKit::SkinImage {

QImage decode(QByteArrayView bytes, int maxSide, std::int64_t maxPixels)
{
    if (!bytes.startsWith("BM"))
        return PlatformImage::decode(bytes, maxSide, maxPixels);
    QImage image = BMPDecoder::decode(bytes);
    if (image.isNull() || image.width() > maxSide || image.height() > maxSide
        || std::int64_t(image.width()) * image.height() > maxPixels)
        return QImage();
    return image;
}

std::optional<QSize> declaredSize(QByteArrayView bytes)
{
    if (bytes.startsWith("BM"))
        return BMPDecoder::declaredSize(bytes);
    return PlatformImage::declaredSize(bytes);
}

} // namespace SkinKit::SkinImage
