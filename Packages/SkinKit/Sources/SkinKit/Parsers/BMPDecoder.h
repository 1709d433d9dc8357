// The skin engine's own reader of Windows bitmap files, for the sheets and cursor frames that the
// platform decoder refuses: core and info headers, 1/4/8-bit palettes, RLE4/RLE8, bit fields,
// 16/24/32 bits, bottom-up and top-down rows. Every refusal is the same null image; no input makes
// it read outside the data. At most 4096 px a side and 2^23 px, so at most 32 MiB of output.
#pragma once

#include <QByteArrayView>
#include <QImage>

namespace SkinKit {

class BMPDecoder {
public:
    BMPDecoder() = delete;

    // An opaque image (alpha 255 everywhere) in Format_ARGB32_Premultiplied, or a null image.
    static QImage decode(QByteArrayView bytes);
};

} // namespace SkinKit
