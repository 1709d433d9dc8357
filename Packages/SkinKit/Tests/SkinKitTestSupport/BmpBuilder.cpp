/*
 * Assembles a bitmap file in memory, in order: the file header, the chosen information header, the
 * palette, then the pixel data. Each value is written as set, even when it is inconsistent, so
 * tests can produce files a reader must refuse. A 12-byte header gets 16-bit dimensions and 3-byte
 * palette entries. Any other size gets 32-bit fields, optional masks and zero padding up to
 * `headerSize`. `rows` and `fromImage` produce padded bottom-up 24-bit pixel data for simple
 * images.
 */
#include "SkinKitTestSupport/BmpBuilder.h"

#include "SkinKitTestSupport/ByteWriting.h"

namespace SkinKitTestSupport {

QByteArray BmpBuilder::bytes() const
{
    QByteArray header;
    // Width and height are cast to 16 bits here, so a height of -2 is written as 0xFFFE.
    if (headerSize == 12) {
        appendU32(header, 12);
        appendU16(header, quint16(width));
        appendU16(header, quint16(height));
        appendU16(header, 1);
        appendU16(header, bitsPerPixel);
    } else {
        appendU32(header, headerSize);
        appendU32(header, quint32(width));
        appendU32(header, quint32(height));
        appendU16(header, 1);
        appendU16(header, bitsPerPixel);
        appendU32(header, compression);
        appendU32(header, quint32(pixelData.size()));
        appendU32(header, 2835);
        appendU32(header, 2835);
        appendU32(header, colorsUsed);
        appendU32(header, 0);
        // Any header over 40 bytes gets three mask words, zeros when `masks` is empty; a 40-byte
        // header gets them only when `masks` is set. Then `resize` fills the rest with zeros, so
        // size 108 holds 40 + 12 bytes and 56 zeros.
        if (headerSize > 40 || masks) {
            const std::array<quint32, 3> m = masks.value_or(std::array<quint32, 3>{0, 0, 0});
            for (quint32 mask : m)
                appendU32(header, mask);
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

    // 14 is the file header: "BM", the file size, a reserved word and the data offset. With the
    // default 40-byte header and no palette, the pixel data starts at 54.
    const quint32 dataStart = quint32(14 + header.size() + table.size());
    QByteArray out;
    out.append("BM");
    // The size is computed before `truncateBy` is applied, so a truncated file still declares its
    // full length.
    appendU32(out, dataStart + quint32(pixelData.size()));
    appendU32(out, 0);
    appendU32(out, pixelOffset.value_or(dataStart));
    out.append(header);
    out.append(table);
    out.append(pixelData);
    out.chop(truncateBy);
    return out;
}

QByteArray BmpBuilder::rows(const QList<QByteArray>& rows)
{
    QByteArray out;
    // `row` is a copy, so padding leaves the caller's list as it was. A 2-pixel 24-bit row of 6
    // bytes becomes 8.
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
    // Bottom row first, matching the positive height this builder writes.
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
