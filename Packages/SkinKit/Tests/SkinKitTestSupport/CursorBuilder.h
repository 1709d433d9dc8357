// Writes Windows cursor files for tests: ICO/CUR directories whose entries hold device-independent
// bitmaps (with or without mask and alpha) or PNG streams, and RIFF animated cursors with nested
// lists, odd-size padding, oversize chunks, short "anih" headers and "rate"/"seq " lists.
//
//   const QByteArray still = CursorBuilder::stillCursor(image, {5, 7});
//   const QByteArray animated = CursorBuilder::riff(
//       CursorBuilder::anih(0, 10) + CursorBuilder::list("fram", icons));
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRgb>
#include <array>
#include <functional>
#include <optional>

namespace SkinKitTestSupport {

class CursorBuilder {
public:
    // One directory entry and its image data.
    struct Entry {
        // 0 stands for 256.
        int width = 32;
        int height = 32;
        // Written in bytes 4–7 of the entry (the hot spot of a cursor file).
        QPoint hotSpot;
        QByteArray data;
        // Written instead of data.size() and the real offset.
        std::optional<quint32> declaredSize;
        std::optional<quint32> offset;
    };

    // A device-independent bitmap as stored in an entry (rows bottom-up, as written here).
    struct Dib {
        quint32 headerSize = 40;
        qint32 width = 32;
        // The header height: twice the rows when a mask follows.
        qint32 height = 64;
        quint16 bitsPerPixel = 32;
        quint32 compression = 0;
        quint32 colorsUsed = 0;
        // Written as blue, green, red, 0 quadruples.
        QList<QRgb> palette;
        std::optional<std::array<quint32, 3>> masks;
        // Colour rows then mask rows, bottom-up, already padded.
        QByteArray pixels;

        QByteArray bytes() const;
    };

    // type 1 icon, 2 cursor.
    static QByteArray directory(quint16 type, const QList<Entry>& entries);

    // The 32-bit rows of an image (bottom-up, BGRA; the fourth byte is the alpha when withAlpha,
    // else 0), followed by a 1-bit mask row set where maskBit(x, y) is true, when withMask.
    static QByteArray rows32(const QImage& image, bool withAlpha, bool withMask,
                             const std::function<bool(int x, int y)>& maskBit = {});

    // A CUR file of one 32-bit entry with a mask: opaque where the image is, hot spot as given.
    static QByteArray stillCursor(const QImage& image, QPoint hotSpot);

    static QByteArray png(const QImage& image);

    // A chunk: id, size (declaredSize or the data's), data, and a pad byte when the size is odd.
    static QByteArray chunk(const QByteArray& id, const QByteArray& data,
                            std::optional<quint32> declaredSize = std::nullopt);
    static QByteArray list(const QByteArray& type, const QByteArray& chunks);
    static QByteArray riff(const QByteArray& chunks, const QByteArray& form = "ACON");
    // An "anih" chunk of 36 bytes (or `size` bytes, cut or zero-padded).
    static QByteArray anih(quint32 steps, quint32 rateJiffies, quint32 flags = 1, int size = 36);
    // A "rate" or "seq " chunk of 32-bit values.
    static QByteArray values(const QByteArray& id, const QList<quint32>& values);
};

} // namespace SkinKitTestSupport
