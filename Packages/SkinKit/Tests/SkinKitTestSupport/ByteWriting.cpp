/*
 * Appends unsigned integers low byte first; for example, 0x12345678 becomes 78 56 34 12.
 * `pngBytes` encodes an image as PNG into an in-memory buffer and throws when the writer fails.
 */
#include "SkinKitTestSupport/ByteWriting.h"

#include <QBuffer>
#include <QImageWriter>
#include <stdexcept>

namespace SkinKitTestSupport {

void appendU16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void appendU32(QByteArray& out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(image))
        throw std::runtime_error("cannot encode PNG");
    return bytes;
}

} // namespace SkinKitTestSupport
