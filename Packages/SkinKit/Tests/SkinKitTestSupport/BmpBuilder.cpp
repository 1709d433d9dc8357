#include "SkinKitTestSupport/BmpBuilder.h"

namespace SkinKitTestSupport {

namespace {

void put16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void put32(QByteArray& out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

} // namespace

QByteArray BmpBuilder::bytes() const
{
    QByteArray header;
    if (headerSize == 12) {
        put32(header, 12);
        put16(header, quint16(width));
        put16(header, quint16(height));
        put16(header, 1);
        put16(header, bitsPerPixel);
    } else {
        put32(header, headerSize);
        put32(header, quint32(width));
        put32(header, quint32(height));
        put16(header, 1);
        put16(header, bitsPerPixel);
        put32(header, compression);
        put32(header, quint32(pixelData.size()));
        put32(header, 2835);
        put32(header, 2835);
        put32(header, colorsUsed);
        put32(header, 0);
        if (headerSize > 40 || masks) {
            const std::array<quint32, 3> m = masks.value_or(std::array<quint32, 3>{0, 0, 0});
            for (quint32 mask : m)
                put32(header, mask);
        }
        if (headerSize > 40)
            header.resize(qsizetype(headerSize), '\0');
    }

    QByteArray table;
    for (QRgb color : palette) {
        table.append(char(qBlue(color)));
        table.append(char(qGreen(color)));
        table.append(char(qRed(color)));
        if (headerSize != 12)
            table.append('\0');
    }

    const quint32 dataStart = quint32(14 + header.size() + table.size());
    QByteArray out;
    out.append("BM");
    put32(out, dataStart + quint32(pixelData.size()));
    put32(out, 0);
    put32(out, pixelOffset.value_or(dataStart));
    out.append(header);
    out.append(table);
    out.append(pixelData);
    out.chop(truncateBy);
    return out;
}

QByteArray BmpBuilder::rows(const QList<QByteArray>& rows)
{
    QByteArray out;
    for (QByteArray row : rows) {
        while (row.size() % 4 != 0)
            row.append('\0');
        out.append(row);
    }
    return out;
}

QByteArray BmpBuilder::fromImage(const QImage& image)
{
    BmpBuilder bmp;
    bmp.width = image.width();
    bmp.height = image.height();
    QList<QByteArray> lines;
    for (int y = image.height() - 1; y >= 0; --y) {
        QByteArray line;
        line.reserve(image.width() * 3);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            line.append(char(qBlue(pixel)));
            line.append(char(qGreen(pixel)));
            line.append(char(qRed(pixel)));
        }
        lines.append(line);
    }
    bmp.pixelData = rows(lines);
    return bmp.bytes();
}

} // namespace SkinKitTestSupport
