/*
 * Builds Windows icon, cursor and animated-cursor bytes from parts. `rows32` produces colour and
 * mask rows, `Dib::bytes` wraps them in a bitmap header with a palette, and `directory` packs such
 * entries behind an ICO/CUR header with computed offsets. `stillCursor` chains these for the
 * common case. `chunk`, `list`, `riff`, `anih` and `values` nest into the RIFF layout of animated
 * cursors. Each declared size or offset can be overridden, to write files that lie.
 */
#include "SkinKitTestSupport/CursorBuilder.h"

#include "SkinKitTestSupport/ByteWriting.h"


namespace SkinKitTestSupport {

QByteArray CursorBuilder::Dib::bytes() const
{
    QByteArray out;
    appendU32(out, headerSize);
    appendU32(out, quint32(width));
    appendU32(out, quint32(height));
    appendU16(out, 1);
    appendU16(out, bitsPerPixel);
    appendU32(out, compression);
    appendU32(out, quint32(pixels.size()));
    appendU32(out, 0);
    appendU32(out, 0);
    appendU32(out, colorsUsed);
    appendU32(out, 0);
    if (masks)
        for (quint32 mask : *masks)
            appendU32(out, mask);
    // Only pads: masks can push the header past `headerSize` (40 plus 12 mask bytes gives 52), and
    // that is kept as written.
    if (out.size() < qsizetype(headerSize))
        out.resize(qsizetype(headerSize), '\0');
    for (QRgb color : palette) {
        out.append(char(qBlue(color)));
        out.append(char(qGreen(color)));
        out.append(char(qRed(color)));
        out.append('\0');
    }
    out.append(pixels);
    return out;
}

QByteArray CursorBuilder::directory(quint16 type, const QList<Entry>& entries)
{
    QByteArray out;
    appendU16(out, 0);
    appendU16(out, type);
    appendU16(out, quint16(entries.size()));
    // Image data starts after the 6-byte header and the 16-byte entries. With two entries it
    // starts at 38, and the second entry's offset is 38 plus the size of the first entry's data.
    quint32 offset = quint32(6 + 16 * entries.size());
    QByteArray data;
    for (const Entry& entry : entries) {
        // Only the low byte is stored, so a width of 256 is written as 0.
        out.append(char(entry.width & 0xFF));
        out.append(char(entry.height & 0xFF));
        out.append('\0');
        out.append('\0');
        appendU16(out, quint16(entry.hotSpot.x()));
        appendU16(out, quint16(entry.hotSpot.y()));
        // The overrides change only the numbers written; each entry's data is still appended in
        // entry order.
        appendU32(out, entry.declaredSize.value_or(quint32(entry.data.size())));
        appendU32(out, entry.offset.value_or(offset + quint32(data.size())));
        data.append(entry.data);
    }
    return out + data;
}

QByteArray CursorBuilder::rows32(const QImage& image, bool withAlpha, bool withMask,
                                 const std::function<bool(int, int)>& maskBit)
{
    QByteArray out;
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            out.append(char(qBlue(pixel)));
            out.append(char(qGreen(pixel)));
            out.append(char(qRed(pixel)));
            out.append(char(withAlpha ? qAlpha(pixel) : 0));
        }
    if (!withMask)
        return out;
    // Mask rows hold one bit per pixel, rounded up to whole 32-bit words: a width of 33 gives (33
    // + 31) / 32 × 4 = 8 bytes.
    const int maskStride = (image.width() + 31) / 32 * 4;
    for (int y = image.height() - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < image.width(); ++x)
            if (maskBit && maskBit(x, y))
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

QByteArray CursorBuilder::stillCursor(const QImage& image, QPoint hotSpot)
{
    Dib dib;
    dib.width = image.width();
    // The header height counts both the colour rows and the mask rows that follow them.
    dib.height = image.height() * 2;
    dib.pixels = rows32(image, false, true);
    Entry entry;
    entry.width = image.width();
    entry.height = image.height();
    entry.hotSpot = hotSpot;
    entry.data = dib.bytes();
    return directory(2, {entry});
}

QByteArray CursorBuilder::png(const QImage& image)
{
    return pngBytes(image);
}


QByteArray CursorBuilder::chunk(const QByteArray& id, const QByteArray& data,
                                std::optional<quint32> declaredSize)
{
    // The id is cut to 4 bytes but not padded, so a shorter id shifts every byte after it.
    QByteArray out = id.left(4);
    appendU32(out, declaredSize.value_or(quint32(data.size())));
    out.append(data);
    // The pad byte is not counted in the size field: 5 bytes of data are written with size 5 and
    // take 6 bytes.
    if (data.size() % 2 == 1)
        out.append('\0');
    return out;
}

QByteArray CursorBuilder::list(const QByteArray& type, const QByteArray& chunks)
{
    // The size written for a list includes its 4-byte type, which sits at the start of the chunk's
    // data.
    return chunk("LIST", type.left(4) + chunks);
}

QByteArray CursorBuilder::riff(const QByteArray& chunks, const QByteArray& form)
{
    return chunk("RIFF", form.left(4) + chunks);
}

// Nine 32-bit fields make 36 bytes, `steps` twice among them. `size` cuts trailing fields or
// zero-pads after them, and the chunk declares the resulting length.
QByteArray CursorBuilder::anih(quint32 steps, quint32 rateJiffies, quint32 flags, int size)
{
    QByteArray data;
    appendU32(data, 36);
    appendU32(data, steps);
    appendU32(data, steps);
    appendU32(data, 32);
    appendU32(data, 32);
    appendU32(data, 32);
    appendU32(data, 1);
    appendU32(data, rateJiffies);
    appendU32(data, flags);
    data.resize(size, '\0');
    return chunk("anih", data);
}

// The chunk declares 4 bytes per value, so it never needs a pad byte.
QByteArray CursorBuilder::values(const QByteArray& id, const QList<quint32>& values)
{
    QByteArray data;
    for (quint32 value : values)
        appendU32(data, value);
    return chunk(id, data);
}

} // namespace SkinKitTestSupport
