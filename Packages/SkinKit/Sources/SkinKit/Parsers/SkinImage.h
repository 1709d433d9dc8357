// The one way a skin's image bytes become an image, for sheets and cursor frames alike: Windows
// bitmaps ("BM") always go to the engine's own decoder, which keeps every bitmap opaque whatever
// its alpha mask says; everything else (PNG) goes to Qt's plugins after the size probe. The header
// is read once per object, for the declared size and the decode alike.
#pragma once

#include "SkinKit/Parsers/PlatformImage.h"

#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <optional>

namespace SkinKit {

class SkinImage {
public:
    // Reads the bytes in place: they must outlive this object.
    explicit SkinImage(QByteArrayView bytes);

    // The width and height the bytes declare, read from their header alone; nothing when unknown.
    std::optional<QSize> declaredSize();

    // An image in Format_ARGB32_Premultiplied, or a null image when the bytes do not decode or the
    // image is wider or taller than maxSide or larger than maxPixels in all. Call at most once.
    QImage decode(int maxSide, std::int64_t maxPixels);

    // The two steps at once, for callers that need no declared size first.
    static QImage decode(QByteArrayView bytes, int maxSide, std::int64_t maxPixels);

private:
    QByteArrayView bytes_;
    // Set for everything but a Windows bitmap.
    std::optional<PlatformImage> platform_;
};

} // namespace SkinKit
