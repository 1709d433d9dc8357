// Image bytes for the artwork tests: real PNGs, and PNG headers that declare any size.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QtEndian>

namespace NowPlayingTestImages {

inline QByteArray png(QSize size, QRgb colour = qRgb(200, 40, 40))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline quint32 crc32(const char* data, qsizetype size)
{
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A 1x1 PNG whose header is patched, with a valid checksum, to declare width x height.
inline QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QByteArray bytes = png(QSize(1, 1));
    // Signature (8), chunk length (4), then "IHDR" and its 13 bytes, then their CRC.
    qToBigEndian(width, bytes.data() + 16);
    qToBigEndian(height, bytes.data() + 20);
    qToBigEndian(crc32(bytes.constData() + 12, 17), bytes.data() + 29);
    return bytes;
}

} // namespace NowPlayingTestImages
