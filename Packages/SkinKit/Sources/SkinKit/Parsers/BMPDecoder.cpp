// Decoding follows the file: file header, one of six header variants, masks, palette, then
// stored rows or a run-length stream. All offsets are 64-bit sums of 32-bit fields, and every
// read goes through ByteReader, which refuses a read past the end.
//
// Bit-field channels are scaled as value × 255 / (2^bits − 1) in unsigned 64-bit arithmetic at
// every depth: a mask of 32 set bits is legal, and its divisor 2^32 − 1 does not fit 32 bits.
#include "SkinKit/Parsers/BMPDecoder.h"

#include "SkinKit/Parsers/ByteReader.h"

#include <QList>
#include <algorithm>
#include <bit>
#include <optional>

namespace SkinKit {

namespace {

// Each side is limited to 4096, and the area to 2^23 pixels. A 4096×4096 header therefore passes
// the header checks, but decode refuses it because 16,777,216 pixels exceed the area limit.
constexpr std::int64_t maxSide = 4096;
constexpr std::int64_t maxPixels = 8388608; // 2^23

// After reading, height is always positive and topDown records that the stored value was negative.
// Palette entries are 3 bytes with the 12-byte header and 4 bytes otherwise.
struct Header {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    std::int64_t paletteEntryBytes = 4;
};

// Example: mask 0x7C00 gives shift 10 and popcount 5, so the divisor is 31. A channel value of 16
// then gives 16 × 255 / 31 = 131. For a 32-bit mask the shift 1 << 32 happens in 64 bits, so it
// does not overflow.
struct Channel {
    std::uint64_t mask = 0;
    int shift = 0;
    std::uint64_t divisor = 1;

    explicit Channel(std::uint32_t m)
        : mask(m)
        , shift(m ? std::countr_zero(m) : 0)
        , divisor(m ? (std::uint64_t(1) << std::popcount(m)) - 1 : 1)
    {
    }

    int value(std::uint64_t pixel) const
    {
        if (mask == 0)
            return 0;
        // A mask with gaps can shift out a value larger than its divisor, and the min caps the
        // result at 255. A zero mask always reads 0.
        return int(std::min<std::uint64_t>(255, ((pixel & mask) >> shift) * 255 / divisor));
    }
};

std::optional<Header> readHeader(ByteReader& reader, std::uint32_t headerSize)
{
    Header header;
    const std::int64_t size = reader.size();
    // Position 18 is just past the 14-byte file header and the 4-byte header-size field, whatever
    // the variant.
    reader.position = 18;
    if (headerSize == 12) {
        // The 12-byte variant has 16-bit fields, so 26 = 14 + 12 bytes are required. Its colour
        // count and compression keep their defaults of 0.
        if (size < 26)
            return std::nullopt;
        const auto width = reader.u16();
        const auto height = reader.u16();
        const auto planes = reader.u16();
        const auto bits = reader.u16();
        if (!width || !height || !planes || !bits)
            return std::nullopt;
        if (*width < 1 || *width > maxSide || *height < 1 || *height > maxSide)
            return std::nullopt;
        header.width = *width;
        header.height = *height;
        header.bitsPerPixel = *bits;
        header.paletteEntryBytes = 3;
        return header;
    }
    // The whole declared header must be present, for example at least 138 bytes for a 124-byte
    // header, even though only the first 40 bytes' fields are read.
    if (size < std::int64_t(headerSize) + 14)
        return std::nullopt;
    const auto width = reader.u32();
    const auto height = reader.u32();
    const auto planes = reader.u16();
    const auto bits = reader.u16();
    const auto compression = reader.u32();
    const auto imageSize = reader.u32();
    const auto xResolution = reader.u32();
    const auto yResolution = reader.u32();
    const auto colorsUsed = reader.u32();
    const auto important = reader.u32();
    if (!width || !height || !planes || !bits || !compression || !imageSize || !xResolution
        || !yResolution || !colorsUsed || !important)
        return std::nullopt;
    // Width and height are reinterpreted as signed 32-bit values. Example: stored height
    // 0xFFFFFF00 is −256, so the rows are top-down and the height is 256. A negative width is
    // refused.
    const std::int64_t w = std::int32_t(*width);
    std::int64_t h = std::int32_t(*height);
    if (w < 1 || w > maxSide || h == 0)
        return std::nullopt;
    if (h < 0) {
        if (h < -maxSide)
            return std::nullopt;
        header.topDown = true;
        h = -h;
    } else if (h > maxSide) {
        return std::nullopt;
    }
    header.width = w;
    header.height = h;
    header.bitsPerPixel = *bits;
    header.compression = *compression;
    header.colorsUsed = *colorsUsed;
    return header;
}

// Compression 0 stores plain rows, 1 is RLE8, 2 is RLE4 and 3 is bit fields. The run-length forms
// are refused for top-down images because decodeRLE always writes bottom-up.
bool validFormat(const Header& header)
{
    const auto bits = header.bitsPerPixel;
    switch (header.compression) {
    case 0:
        return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case 1:
        return bits == 8 && !header.topDown;
    case 2:
        return bits == 4 && !header.topDown;
    case 3:
        return bits == 16 || bits == 32;
    default:
        return false;
    }
}

// An index outside a short palette, for example one cut down by colorsUsed, gives black instead of
// reading past the list.
QRgb paletteColor(const QList<QRgb>& palette, std::uint32_t index)
{
    return index < std::uint32_t(palette.size()) ? palette[index] : qRgb(0, 0, 0);
}

bool decodeRows(QByteArrayView data, std::int64_t pixelStart, const Header& header,
                const QList<QRgb>& palette, const Channel (&channels)[3], QImage& image)
{
    const std::int64_t bits = header.bitsPerPixel;
    // Each row is padded to a multiple of 4 bytes. Example: width 5 at 24 bits is 120 bits, giving
    // (120 + 31) / 32 × 4 = 16 bytes.
    const std::int64_t rowBytes = (header.width * bits + 31) / 32 * 4;
    // The whole pixel area is checked once here, so the loops below index rows without per-read
    // checks. With sides of at most 4096, the 64-bit product cannot overflow.
    if (pixelStart + rowBytes * header.height > data.size())
        return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    for (std::int64_t stored = 0; stored < header.height; ++stored) {
        const std::uint8_t* row = bytes + pixelStart + stored * rowBytes;
        // In a bottom-up file the first stored row is the last output row.
        const std::int64_t outputRow = header.topDown ? stored : header.height - 1 - stored;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(outputRow)));
        // One loop per depth, so the inner loop carries no branch on it.
        switch (bits) {
        case 1:
        case 4:
        case 8: {
            const std::uint32_t mask = (1u << bits) - 1;
            for (std::int64_t x = 0; x < header.width; ++x) {
                const std::int64_t bit = x * bits;
                // Indexes are packed from the most significant bit. Example: at 4 bits, x = 1
                // starts at bit 4, so the shift is 8 − 4 − 4 = 0 and the low nibble is used.
                out[x] = paletteColor(palette, (row[bit / 8] >> (8 - bit % 8 - bits)) & mask);
            }
            break;
        }
        case 24:
            for (std::int64_t x = 0; x < header.width; ++x)
                out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
            break;
        case 16:
        case 32: {
            const std::int64_t pixelBytes = bits / 8;
            for (std::int64_t x = 0; x < header.width; ++x) {
                std::uint64_t value = 0;
                // Pixel bytes are little-endian, so they are assembled from the last byte to the
                // first before the channel masks apply.
                for (std::int64_t i = pixelBytes - 1; i >= 0; --i)
                    value = (value << 8) | row[x * pixelBytes + i];
                out[x] = qRgb(channels[0].value(value), channels[1].value(value), channels[2].value(value));
            }
            break;
        }
        }
    }
    return true;
}

// Runs an RLE4 or RLE8 stream; y counts rows from the bottom. Pixels past the right edge are
// dropped by advancing x arithmetically, so the work is linear in the stream's length.
bool decodeRLE(QByteArrayView data, std::int64_t offset, const Header& header, bool rle4,
               const QList<QRgb>& palette, QImage& image)
{
    const std::int64_t size = data.size();
    // An offset equal to the size is accepted here, but the first read then fails and the decode
    // is refused.
    if (offset < 0 || offset > size)
        return false;
    ByteReader reader(data);
    reader.position = offset;
    std::int64_t x = 0;
    std::int64_t y = 0;
    const auto plot = [&](std::int64_t px, std::uint32_t index) {
        // plot is only reached with y below height, because every increase of y is checked, and
        // with x + i below width, because visible clamps the count. The scan line and the pixel
        // index therefore stay in range.
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(header.height - 1 - y)));
        out[px] = paletteColor(palette, index);
    };
    for (;;) {
        const auto count = reader.u8();
        const auto value = reader.u8();
        if (!count || !value)
            return false;
        if (*count > 0) {
            // An encoded run repeats one value, and in RLE4 the high and low nibbles alternate.
            // Example: width 10, x 8, count 5 draws 2 pixels, and x becomes 13.
            const std::int64_t visible = std::clamp<std::int64_t>(header.width - x, 0, *count);
            for (std::int64_t i = 0; i < visible; ++i) {
                const std::uint32_t index = !rle4 ? *value : (i % 2 == 0 ? *value >> 4 : *value & 0x0F);
                plot(x + i, index);
            }
            x += *count;
        } else if (*value == 0) {
            x = 0;
            if (++y >= header.height)
                return true;
            continue;
        } else if (*value == 1) {
            return true;
        } else if (*value == 2) {
            const auto dx = reader.u8();
            const auto dy = reader.u8();
            if (!dx || !dy)
                return false;
            x += *dx;
            y += *dy;
            if (y >= header.height)
                return true;
            continue;
        } else {
            // Absolute mode holds value literal pixels (3 or more), stored padded to an even
            // number of bytes. Example: RLE4 with 5 pixels uses 3 bytes and skips one pad byte.
            const std::int64_t pixels = *value;
            const std::int64_t byteCount = rle4 ? (pixels + 1) / 2 : pixels;
            const auto run = reader.bytes(byteCount);
            if (!run)
                return false;
            const auto* indexes = reinterpret_cast<const std::uint8_t*>(run->data());
            const std::int64_t visible = std::clamp<std::int64_t>(header.width - x, 0, pixels);
            for (std::int64_t i = 0; i < visible; ++i) {
                const std::uint32_t index =
                    !rle4 ? indexes[i] : (i % 2 == 0 ? indexes[i / 2] >> 4 : indexes[i / 2] & 0x0F);
                plot(x + i, index);
            }
            x += pixels;
            if (byteCount % 2 == 1 && reader.position < size)
                ++reader.position;
        }
        // A stream that ends without an end-of-bitmap marker fails the whole decode, even when the
        // data runs out right after a complete run.
        if (reader.position >= size)
            return false;
    }
}

// The file header's fields and the image header, or nothing when either is unreadable.
struct Headers {
    std::uint32_t dataOffset = 0;
    std::uint32_t headerSize = 0;
    Header image;
};

std::optional<Headers> readHeaders(QByteArrayView bytes, ByteReader& reader)
{
    // The 14-byte file header with the "BM" signature is required.
    if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    // The data offset lies at byte 10, and the header size follows at byte 14.
    reader.position = 10;
    const auto dataOffset = reader.u32();
    const auto headerSize = reader.u32();
    if (!dataOffset || !headerSize)
        return std::nullopt;
    const std::uint32_t validSizes[] = {12, 40, 52, 56, 108, 124};
    if (std::find(std::begin(validSizes), std::end(validSizes), *headerSize) == std::end(validSizes))
        return std::nullopt;
    const std::optional<Header> image = readHeader(reader, *headerSize);
    if (!image)
        return std::nullopt;
    return Headers{*dataOffset, *headerSize, *image};
}

} // namespace

// Only the headers are read, so a size is reported even for an image that decode would refuse for
// its area or format.
std::optional<QSize> BMPDecoder::declaredSize(QByteArrayView bytes)
{
    ByteReader reader(bytes);
    const std::optional<Headers> headers = readHeaders(bytes, reader);
    if (!headers)
        return std::nullopt;
    return QSize(int(headers->image.width), int(headers->image.height));
}

QImage BMPDecoder::decode(QByteArrayView bytes)
{
    ByteReader reader(bytes);
    const std::optional<Headers> headers = readHeaders(bytes, reader);
    if (!headers)
        return QImage();
    const Header* header = &headers->image;
    const std::uint32_t dataOffset = headers->dataOffset;
    const std::uint32_t headerSize = headers->headerSize;
    if (header->width * header->height > maxPixels || !validFormat(*header))
        return QImage();

    // These default masks (8-8-8 at 32 bits, 5-5-5 at 16 bits) apply unless the file is
    // compression 3. The 24-bit path does not use them.
    std::uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    if (header->bitsPerPixel == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    if (header->compression == 3) {
        // Byte 54 = 14 + 40, the end of the basic header's fields, which is where the three masks
        // are read.
        reader.position = 54;
        for (std::uint32_t& mask : masks) {
            const auto value = reader.u32();
            if (!value)
                return QImage();
            mask = *value;
        }
    }
    const Channel channels[3] = {Channel(masks[0]), Channel(masks[1]), Channel(masks[2])};

    const std::int64_t paletteOffset =
        (headerSize == 40 && header->compression == 3) ? 66 : 14 + std::int64_t(headerSize);
    QList<QRgb> palette;
    std::int64_t paletteEnd = paletteOffset;
    if (header->bitsPerPixel <= 8) {
        const std::int64_t maxLength = std::int64_t(1) << header->bitsPerPixel;
        // colorsUsed 0 means the full 2^bits entries, and larger values are capped. Example: 8
        // bits with colorsUsed 300 reads 256 entries.
        const std::int64_t length =
            header->colorsUsed == 0 ? maxLength : std::min<std::int64_t>(header->colorsUsed, maxLength);
        if (bytes.size() < paletteOffset)
            return QImage();
        reader.position = paletteOffset;
        const auto table = reader.bytes(length * header->paletteEntryBytes);
        if (!table)
            return QImage();
        palette.reserve(length);
        for (std::int64_t i = 0; i < length; ++i) {
            const auto* entry =
                reinterpret_cast<const std::uint8_t*>(table->data()) + i * header->paletteEntryBytes;
            palette.append(qRgb(entry[2], entry[1], entry[0]));
        }
        paletteEnd = paletteOffset + length * header->paletteEntryBytes;
    }
    // The declared data offset is used only if it lies at or after the palette's end and inside
    // the file. Otherwise, for example with an offset of 0, the pixels are taken to start right
    // after the palette.
    const std::int64_t pixelStart =
        (std::int64_t(dataOffset) >= paletteEnd && std::int64_t(dataOffset) < bytes.size())
        ? std::int64_t(dataOffset)
        : paletteEnd;

    QImage image(int(header->width), int(header->height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    if (header->compression == 1 || header->compression == 2) {
        // Pixels that the RLE stream skips, through deltas or an early end, keep palette entry 0,
        // or black when the palette is empty.
        image.fill(palette.isEmpty() ? qRgb(0, 0, 0) : palette.front());
        if (!decodeRLE(bytes, pixelStart, *header, header->compression == 2, palette, image))
            return QImage();
        return image;
    }
    if (!decodeRows(bytes, pixelStart, *header, palette, channels, image))
        return QImage();
    return image;
}

} // namespace SkinKit
