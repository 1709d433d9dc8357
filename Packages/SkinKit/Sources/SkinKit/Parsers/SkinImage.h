// The one way a skin's image bytes become an image, for sheets and cursor frames alike: Windows
// bitmaps ("BM") always go to the engine's own decoder, which keeps every bitmap opaque whatever
// its alpha mask says; everything else (PNG) goes to Qt's plugins after the size probe.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <optional>

namespace SkinKit::SkinImage {

// An image in Format_ARGB32_Premultiplied, or a null image when the bytes do not decode or the
// image is wider or taller than maxSide or larger than maxPixels in all.
QImage decode(QByteArrayView bytes, int maxSide, std::int64_t maxPixels);

// The width and height the bytes declare, read from their header alone; nothing when unknown.
std::optional<QSize> declaredSize(QByteArrayView bytes);

} // namespace SkinKit::SkinImage
