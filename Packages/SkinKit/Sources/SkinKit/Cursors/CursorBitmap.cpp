// ICO/CUR decoding. Every read goes through ByteReader, offsets are 64-bit sums of 32-bit fields,
// and the 256-pixel caps are checked before any image is allocated. PNG entries pass the same
// size probe as skin sheets (256 px a side) before Qt decodes them.
#include "SkinKit/Cursors/CursorBitmap.h"

#include "SkinKit/Parsers/ByteReader.h"
#include "SkinKit/Parsers/SkinImage.h"

#include <QList>
#include <algorithm>

namespace SkinKit {

namespace {

// Directory count cap: a header claiming more entries rejects the whole file rather than reading
// the first 64.
constexpr int maxEntries = 64;
// Largest frame side in pixels, applied to DIB width and height and to PNG entries alike.
constexpr int maxSide = 256;

// One directory record as read. Sides come from the one-byte fields, where 0 means 256. The hot
// spot is filled only for CUR (type 2). The byte range [start, end) lies within the file. bitCount
// is the u16 at start + 14, used only to rank entries.
struct Entry {
    std::int64_t width = 0;
    std::int64_t height = 0;
    QPoint hotSpot;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::uint32_t bitCount = 0;
};

// Keeps the hot spot inside the image, so (40, -3) on a 32 × 32 frame becomes (31, 0). Callers
// pass sides of at least 1, so width - 1 is never negative.
QPoint clampedHotSpot(QPoint hotSpot, std::int64_t width, std::int64_t height)
{
    return QPoint(int(std::clamp<std::int64_t>(hotSpot.x(), 0, width - 1)),
                  int(std::clamp<std::int64_t>(hotSpot.y(), 0, height - 1)));
}

// Rounds rather than truncates: component 200 at alpha 128 gives (25600 + 127) / 255 = 100.
std::uint8_t premultiplied(std::uint32_t component, std::uint32_t alpha)
{
    return std::uint8_t((component * alpha + 127) / 255);
}

// The hot spot is clamped against the decoded PNG size, not the directory's sides, which can
// differ.
std::optional<SkinCursor::Frame> decodePng(QByteArrayView data, const Entry& entry)
{
    const QImage image = SkinImage::decode(data, maxSide, std::int64_t(maxSide) * maxSide);
    if (image.isNull())
        return std::nullopt;
    return SkinCursor::Frame{image, clampedHotSpot(entry.hotSpot, image.width(), image.height())};
}

std::optional<SkinCursor::Frame> decodeDib(QByteArrayView data, const Entry& entry)
{
    ByteReader reader(data);
    const std::int64_t length = data.size();
    const auto headerSize = reader.u32();
    const auto width32 = reader.u32();
    const auto height32 = reader.u32();
    const auto planes = reader.u16();
    const auto bits16 = reader.u16();
    const auto compression = reader.u32();
    // Skips three u32 fields, taking the reader from offset 20 to colorsUsed at offset 32.
    reader.position += 12;
    const auto colorsUsed = reader.u32();
    // Any short read fails the entry, so at least 36 header bytes must exist.
    if (!headerSize || !width32 || !height32 || !planes || !bits16 || !compression || !colorsUsed)
        return std::nullopt;
    // Width and height are read as signed, so values with the top bit set become negative and fail
    // the checks below.
    const std::int64_t width = std::int32_t(*width32);
    const std::int64_t headerHeight = std::int32_t(*height32);
    const std::uint32_t bits = *bits16;
    if (*headerSize < 40 || *headerSize > length || width < 1 || headerHeight < 1)
        return std::nullopt;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return std::nullopt;
    if (*compression != 0 && *compression != 3)
        return std::nullopt;
    // Height may reach twice maxSide because the stored height can include the mask rows.
    if (width > maxSide || headerHeight > 2 * maxSide)
        return std::nullopt;

    bool hasMask = false;
    // A header height twice the directory height means colour rows followed by a mask. Otherwise
    // the heights must match and fit maxSide: directory 32 with header 64 has a mask, header 32
    // has none, and header 48 fails.
    if (headerHeight == 2 * entry.height)
        hasMask = true;
    else if (headerHeight != entry.height || headerHeight > maxSide)
        return std::nullopt;
    const std::int64_t rows = entry.height;

    std::int64_t pixelStart = *headerSize;
    QByteArrayView palette;
    // Bitfields are accepted only for 32 bits whose masks at offset 40 equal the plain BGRA
    // layout. Pixels then start after the masks, at byte 52 or later.
    if (*compression == 3) {
        if (bits != 32 || length < 40)
            return std::nullopt;
        reader.position = 40;
        const auto red = reader.u32();
        const auto green = reader.u32();
        const auto blue = reader.u32();
        if (!red || !green || !blue || *red != 0x00FF0000 || *green != 0x0000FF00 || *blue != 0x000000FF)
            return std::nullopt;
        pixelStart = std::max<std::int64_t>(*headerSize, 52);
    } else if (bits <= 8) {
        // The palette holds colorsUsed entries when that is nonzero and within 2^bits, else 2^bits
        // entries. A 4-bit image with colorsUsed 0 has 16 entries, so pixels start 64 bytes after
        // the header. The palette view is clipped to the data, but pixelStart is not, and the size
        // check below catches the shortfall.
        const std::int64_t maxColors = std::int64_t(1) << bits;
        const std::int64_t colors =
            (*colorsUsed != 0 && *colorsUsed <= maxColors) ? *colorsUsed : maxColors;
        palette = data.sliced(*headerSize, std::min(4 * colors, length - *headerSize));
        pixelStart = *headerSize + 4 * colors;
    }

    // Rows are padded to 4 bytes: a 17-pixel 24-bit row holds 51 bytes, and (408 + 31) / 32 * 4 =
    // 52.
    const std::int64_t stride = (width * bits + 31) / 32 * 4;
    // Only the colour rows must fit whole; each mask byte is bounds-checked as it is read.
    if (pixelStart + rows * stride > length)
        return std::nullopt;
    const std::int64_t maskStart = pixelStart + rows * stride;
    const std::int64_t maskStride = (width + 31) / 32 * 4;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());

    // The alpha byte is used only if some pixel's alpha is nonzero. An all-zero alpha channel is
    // taken as opaque, leaving transparency to the mask.
    bool hasAlpha = false;
    if (bits == 32)
        for (std::int64_t i = 0; i < rows * width && !hasAlpha; ++i)
            hasAlpha = bytes[pixelStart + (i / width) * stride + (i % width) * 4 + 3] != 0;

    QImage image(int(width), int(rows), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    for (std::int64_t r = 0; r < rows; ++r) {
        // Rows are stored bottom up, so output row r reads stored row rows - 1 - r for both colour
        // and mask.
        const std::int64_t stored = rows - 1 - r;
        const std::uint8_t* row = bytes + pixelStart + stored * stride;
        const std::int64_t maskRow = maskStart + stored * maskStride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(r)));
        for (std::int64_t x = 0; x < width; ++x) {
            std::uint32_t red = 0, green = 0, blue = 0, alpha = 255;
            if (bits <= 8) {
                // Indexes are packed from the high bit. For 4 bits at x = 3: bit 12, byte 1, shift
                // 8 - 4 - 4 = 0, so the low nibble. An index beyond the palette stays black.
                const std::int64_t bit = x * bits;
                const std::int64_t index = (row[bit / 8] >> (8 - bit % 8 - bits)) & ((1u << bits) - 1);
                if ((index + 1) * 4 <= palette.size()) {
                    blue = std::uint8_t(palette[index * 4]);
                    green = std::uint8_t(palette[index * 4 + 1]);
                    red = std::uint8_t(palette[index * 4 + 2]);
                }
            } else if (bits == 16) {
                // 5-5-5 little-endian word. Multiplying by 2156535 and shifting by 18 spreads 0…31
                // over 0…255; 31 gives 255.
                const std::uint32_t word = row[x * 2] | (row[x * 2 + 1] << 8);
                blue = ((word & 0x1F) * 2156535) >> 18;
                green = (((word >> 5) & 0x1F) * 2156535) >> 18;
                red = (((word >> 10) & 0x1F) * 2156535) >> 18;
            } else if (bits == 24) {
                blue = row[x * 3];
                green = row[x * 3 + 1];
                red = row[x * 3 + 2];
            } else {
                blue = row[x * 4];
                green = row[x * 4 + 1];
                red = row[x * 4 + 2];
                alpha = hasAlpha ? row[x * 4 + 3] : 255;
            }
            // A set mask bit clears the pixel only when the image has alpha or the colour is
            // black; a masked non-black pixel without alpha stays opaque. A mask byte past the
            // data counts as unset.
            if (hasMask) {
                const std::int64_t maskByte = maskRow + x / 8;
                const bool masked =
                    maskByte < length && ((bytes[maskByte] >> (7 - x % 8)) & 1) != 0;
                if (masked && (hasAlpha || (red == 0 && green == 0 && blue == 0))) {
                    red = green = blue = alpha = 0;
                }
            }
            if (alpha < 255) {
                red = premultiplied(red, alpha);
                green = premultiplied(green, alpha);
                blue = premultiplied(blue, alpha);
            }
            out[x] = qRgba(int(red), int(green), int(blue), int(alpha));
        }
    }
    return SkinCursor::Frame{image, clampedHotSpot(entry.hotSpot, width, rows)};
}

std::optional<SkinCursor::Frame> decodeEntry(QByteArrayView file, const Entry& entry)
{
    // decode guarantees start < length and end ≤ length, so the slice stays in range.
    const QByteArrayView data = file.sliced(entry.start, entry.end - entry.start);
    if (data.isEmpty())
        return std::nullopt;
    if (data.size() >= 4 && data.startsWith("\x89PNG"))
        return decodePng(data, entry);
    return decodeDib(data, entry);
}

} // namespace

std::optional<SkinCursor::Frame> CursorBitmap::decode(QByteArrayView bytes)
{
    ByteReader reader(bytes);
    const std::int64_t length = bytes.size();
    const auto reserved = reader.u16();
    const auto type = reader.u16();
    const auto count = reader.u16();
    // Needs reserved 0, type 1 or 2, and 1 to 64 entries.
    if (!reserved || *reserved != 0 || !type || (*type != 1 && *type != 2) || !count || *count == 0
        || *count > maxEntries)
        return std::nullopt;

    QList<Entry> entries;
    for (int i = 0; i < *count; ++i) {
        // Records are 16 bytes after the 6-byte header. A short directory fails the file, while an
        // offset at or past the end only skips that entry.
        reader.position = 6 + 16 * std::int64_t(i);
        const auto head = reader.bytes(8);
        const auto size = reader.u32();
        const auto offset = reader.u32();
        if (!head || !size || !offset)
            return std::nullopt;
        if (std::int64_t(*offset) >= length)
            continue;
        const auto* b = reinterpret_cast<const std::uint8_t*>(head->data());
        Entry entry;
        entry.width = b[0] == 0 ? 256 : b[0];
        entry.height = b[1] == 0 ? 256 : b[1];
        if (*type == 2)
            entry.hotSpot = QPoint(b[4] | (b[5] << 8), b[6] | (b[7] << 8));
        entry.start = *offset;
        const std::int64_t end = std::int64_t(*offset) + *size;
        // A size of 0, or one running past the file, extends the entry to the file's end.
        entry.end = (*size == 0 || end > length) ? length : end;
        if (entry.end - entry.start >= 16) {
            ByteReader bitReader(bytes);
            bitReader.position = entry.start + 14;
            entry.bitCount = bitReader.u16().value_or(0);
        }
        entries.append(entry);
    }

    // Ranks by summed distance of the sides from 32, then by higher bitCount; the stable sort
    // keeps directory order for full ties. 16 × 16 and 48 × 48 both score 32, so their depths
    // decide.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const std::int64_t scoreA = std::abs(a.width - 32) + std::abs(a.height - 32);
        const std::int64_t scoreB = std::abs(b.width - 32) + std::abs(b.height - 32);
        if (scoreA != scoreB)
            return scoreA < scoreB;
        return a.bitCount > b.bitCount;
    });
    // Entries are tried in ranked order and the first that decodes wins.
    for (const Entry& entry : entries)
        if (std::optional<SkinCursor::Frame> frame = decodeEntry(bytes, entry))
            return frame;
    return std::nullopt;
}

} // namespace SkinKit
