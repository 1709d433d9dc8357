// Decoding of image bytes from a skin archive through Qt's image plugins, bounded before any pixel
// is decoded: the declared size (QImageReader::size) is read first and an unknown size, or one
// above the caller's caps, refuses the bytes. Plugins allocate from the header alone, so a few
// bytes declaring 60000 × 60000 px must never reach read(). One object probes the header once:
// the size asked for the skin's pixel budget and the decode share the same reader.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <cstdint>
#include <optional>

namespace SkinKit {

class PlatformImage {
public:
    // Reads the bytes in place, without copying them: they must outlive this object.
    explicit PlatformImage(QByteArrayView bytes);

    PlatformImage(const PlatformImage&) = delete;
    PlatformImage& operator=(const PlatformImage&) = delete;

    // The size the image's header declares, or nothing when no plugin tells it.
    std::optional<QSize> declaredSize();

    // The first image of the bytes in Format_ARGB32_Premultiplied, or a null image when the
    // declared size is unknown, wider or taller than maxSide, larger than maxPixels in all, or no
    // plugin reads it. Call at most once.
    QImage decode(int maxSide, std::int64_t maxPixels);

private:
    QByteArray data_;
    QBuffer buffer_;
    QImageReader reader_;
    std::optional<std::optional<QSize>> declared_;
};

} // namespace SkinKit
