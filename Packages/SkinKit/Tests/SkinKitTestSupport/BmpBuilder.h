// Writes Windows bitmap files field by field, so a test can make every variant the skin engine
// meets or refuses: header sizes 12/40/52/56/108/124, any depth, colours-used, palettes, raw RLE
// streams, bit-field masks, top-down rows, any pixel-data offset, truncated files.
//
//   BmpBuilder bmp;                  // 40-byte header, 24 bits, 1×1
//   bmp.width = 2; bmp.height = -2;  // top-down
//   bmp.pixelData = BmpBuilder::rows({...}, 2 * 3);
//   const QByteArray file = bmp.bytes();
//
// BmpBuilder::fromImage(image) is the plain 24-bit bottom-up file of an image.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>
#include <array>
#include <optional>

namespace SkinKitTestSupport {

struct BmpBuilder {
    quint32 headerSize = 40;
    qint32 width = 1;
    // Negative for top-down rows.
    qint32 height = 1;
    quint16 bitsPerPixel = 24;
    quint32 compression = 0;
    quint32 colorsUsed = 0;
    // Palette entries as written: 3 bytes each with a 12-byte header, else 4.
    QList<QRgb> palette;
    // Red, green and blue masks at offset 54: inside the header for sizes of 52 and more, right
    // after a 40-byte header otherwise.
    std::optional<std::array<quint32, 3>> masks;
    // The bytes after the palette: stored rows or an RLE stream, written as they are.
    QByteArray pixelData;
    // The pixel-data offset written in the file header; by default where the pixel data starts.
    std::optional<quint32> pixelOffset;
    // Bytes cut from the end of the finished file.
    qsizetype truncateBy = 0;

    QByteArray bytes() const;

    // Pads each row of rowBytes bytes to a multiple of 4 and joins them.
    static QByteArray rows(const QList<QByteArray>& rows);
    // A 24-bit bottom-up file of the image's colours (alpha ignored).
    static QByteArray fromImage(const QImage& image);
};

} // namespace SkinKitTestSupport
