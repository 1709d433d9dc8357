// Decoding of image bytes from a skin archive through Qt's image plugins, bounded before any pixel
// is decoded: the declared size (QImageReader::size) is read first and an unknown size, or one
// above the caller's caps, refuses the bytes. Plugins allocate from the header alone, so a few
// bytes declaring 60000 × 60000 px must never reach read().
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <optional>

namespace SkinKit::PlatformImage {

// The first image of the bytes in Format_ARGB32_Premultiplied, or a null image when the declared
// size is unknown, wider or taller than maxSide, larger than maxPixels in all, or no plugin reads it.
QImage decode(QByteArrayView bytes, int maxSide, std::int64_t maxPixels);

// The size the image's header declares, or nothing when no plugin tells it.
std::optional<QSize> declaredSize(QByteArrayView bytes);

} // namespace SkinKit::PlatformImage
