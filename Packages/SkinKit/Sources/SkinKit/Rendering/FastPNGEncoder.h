// A PNG encoder for images shown once (the preview page's window at four times its size), where
// encoding time counts more than file size. Pixel art scaled by whole numbers repeats every row
// and every pixel several times, so each row is filtered "Up" when it equals the row above (all
// zeros) and "Sub" otherwise (zeros along runs of one colour), and zlib, at its fastest level and
// looking only for runs, deflates the rows one by one. Opaque images are written as 8-bit RGB,
// others as 8-bit RGBA (straight alpha). Stateless; may run on any thread.
#pragma once

#include <QByteArray>

#include <optional>

class QImage;

namespace SkinKit {

class FastPNGEncoder {
public:
    FastPNGEncoder() = delete;

    // The PNG bytes, or nothing for a null image or when zlib fails.
    static std::optional<QByteArray> encode(const QImage& image);
};

} // namespace SkinKit
