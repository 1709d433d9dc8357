// The skin engine's own reader of Windows bitmap files, for the sheets and cursor frames that the
// platform decoder refuses: core and info headers, 1/4/8-bit palettes, RLE4/RLE8, bit fields,
// 16/24/32 bits, bottom-up and top-down rows. Every refusal is the same null image; no input makes
// it read outside the data. At most 4096 px a side and 2^23 px, so at most 32 MiB of output.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>

#include <optional>

namespace SkinKit {

class BMPDecoder {
public:
    BMPDecoder() = delete;

    // An opaque image (alpha 255 everywhere) in Format_ARGB32_Premultiplied, or a null image.
    static QImage decode(QByteArrayView bytes);
    // The width and height the headers declare, read without decoding a pixel; nothing when the
    // headers are unreadable or declare more than 4096 px a side.
    static std::optional<QSize> declaredSize(QByteArrayView bytes);
};

} // namespace SkinKit
