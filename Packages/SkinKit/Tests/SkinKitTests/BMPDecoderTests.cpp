/*
 * Exercises BMPDecoder::decode with bitmaps assembled field by field through BmpBuilder. Each test
 * sets header fields, palette and pixel bytes, then checks either that decode refuses them with a
 * null image or the exact colour of every pixel, listed top row first by pixels(). The cases cover
 * header kinds, size caps, row order, depths and compressions, palette bounds, pixel-offset
 * fallback, channel scaling, truncation and run-length rules.
 */
#include "SkinKit/Parsers/BMPDecoder.h"
#include "SkinKitTestSupport/BmpBuilder.h"

#include <gtest/gtest.h>

using SkinKit::BMPDecoder;
using SkinKitTestSupport::BmpBuilder;

namespace {

// Each value is cut to one char, so 255 becomes byte 0xFF.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Every pixel of the image, rows top first.
QList<QRgb> pixels(const QImage& image)
{
    QList<QRgb> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out.append(image.pixel(x, y));
    return out;
}

BmpBuilder paletted(int bits, int width, int height, QList<QRgb> palette, QByteArray data)
{
    BmpBuilder bmp;
    bmp.bitsPerPixel = quint16(bits);
    bmp.width = width;
    bmp.height = height;
    bmp.palette = std::move(palette);
    bmp.pixelData = std::move(data);
    return bmp;
}

// Compression 1 is RLE8; colorsUsed gives the palette length in the header.
BmpBuilder rle8(int width, int height, QList<QRgb> palette, QByteArray stream)
{
    BmpBuilder bmp = paletted(8, width, height, std::move(palette), std::move(stream));
    bmp.compression = 1;
    bmp.colorsUsed = quint32(bmp.palette.size());
    return bmp;
}

const QRgb red = qRgb(255, 0, 0);
const QRgb green = qRgb(0, 255, 0);
const QRgb blue = qRgb(0, 0, 255);
const QRgb black = qRgb(0, 0, 0);

} // namespace

TEST(BMPDecoder, RefusesTooShortFilesAndUnknownHeaders)
{
    EXPECT_TRUE(BMPDecoder::decode(QByteArray("BM") + QByteArray(12, '\0')).isNull());
    EXPECT_TRUE(BMPDecoder::decode(QByteArray()).isNull());
    BmpBuilder bmp;
    bmp.pixelData = BmpBuilder::rows({bytes({1, 2, 3})});
    EXPECT_FALSE(BMPDecoder::decode(bmp.bytes()).isNull());
    QByteArray wrongSignature = bmp.bytes();
    wrongSignature[0] = 'X';
    EXPECT_TRUE(BMPDecoder::decode(wrongSignature).isNull());
    // 64 is not one of the header sizes that decode, so an otherwise valid file is refused.
    bmp.headerSize = 64;
    EXPECT_TRUE(BMPDecoder::decode(bmp.bytes()).isNull());
}

TEST(BMPDecoder, SizeLimits)
{
    struct Case {
        int width;
        int height;
        bool decodes;
    };
    // The cases cap width and height at 4096 each and the pixel count at 4096 × 2048: 2048 × 4096
    // top-down passes and 4096 × 2049 does not; a zero or negative width is refused.
    for (const Case c : {Case{4096, 2048, true}, Case{4096, 2049, false}, Case{4097, 1, false},
                         Case{1, 4097, false}, Case{2048, -4096, true}, Case{1, -4097, false},
                         Case{0, 1, false}, Case{1, 0, false}, Case{-1, 1, false}}) {
        // One-bit rows padded to 4 bytes: width 4096 gives 512 bytes, width 4097 gives 516.
        const int rowBytes = (std::abs(c.width) + 31) / 32 * 4;
        // All bits set select palette entry 1, so the last pixel checked is blue.
        const BmpBuilder bmp = paletted(1, c.width, c.height, {red, blue},
                                        QByteArray(rowBytes * std::abs(c.height), '\xFF'));
        const QImage image = BMPDecoder::decode(bmp.bytes());
        EXPECT_EQ(!image.isNull(), c.decodes) << c.width << "x" << c.height;
        if (c.decodes) {
            EXPECT_EQ(image.size(), QSize(c.width, std::abs(c.height)));
            EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(image.pixel(c.width - 1, std::abs(c.height) - 1), blue);
        }
    }
}

TEST(BMPDecoder, RowsAreBottomUpUnlessHeightIsNegative)
{
    // Pixels are stored B, G, R, so the first stored row is red and the second blue; with a
    // positive height the first stored row is the bottom one, so reading top first gives blue then
    // red.
    const QByteArray data = BmpBuilder::rows({bytes({0, 0, 255}), bytes({255, 0, 0})});
    BmpBuilder bmp;
    bmp.height = 2;
    bmp.pixelData = data;
    EXPECT_EQ(pixels(BMPDecoder::decode(bmp.bytes())), (QList<QRgb>{blue, red}));
    bmp.height = -2;
    EXPECT_EQ(pixels(BMPDecoder::decode(bmp.bytes())), (QList<QRgb>{red, blue}));

    // 100 × −4096 at 24 bits.
    BmpBuilder tall;
    // 100 pixels × 3 bytes = 300, already a multiple of 4; byte 2 makes the first stored pixel
    // red, which a top-down file puts at (0, 0).
    tall.width = 100;
    tall.height = -4096;
    tall.pixelData = QByteArray(300 * 4096, '\0');
    tall.pixelData[2] = char(255);
    const QImage image = BMPDecoder::decode(tall.bytes());
    ASSERT_EQ(image.size(), QSize(100, 4096));
    EXPECT_EQ(image.pixel(0, 0), red);
    EXPECT_EQ(image.pixel(0, 4095), black);
}

TEST(BMPDecoder, DepthsAndCompressions)
{
    struct Case {
        const char* id;
        int bits;
        quint32 compression;
        bool topDown;
        bool decodes;
    };
    // Compression 0 is none, 1 RLE8, 2 RLE4 and 3 bit fields; refused are a 2-bit depth, RLE in
    // top-down files, each RLE at the other's depth, bit fields at 24 bits and compression 4.
    const Case cases[] = {
        {"2_bit", 2, 0, false, false},      {"rle8_top_down", 8, 1, true, false},
        {"rle4_top_down", 4, 2, true, false}, {"rle8_at_4_bits", 4, 1, false, false},
        {"rle4_at_8_bits", 8, 2, false, false}, {"bitfields_24", 24, 3, false, false},
        {"compression_4", 24, 4, false, false}, {"bitfields_32", 32, 3, false, true},
        {"plain_16", 16, 0, false, true},     {"rle8", 8, 1, false, true},
    };
    for (const Case& c : cases) {
        BmpBuilder bmp;
        bmp.bitsPerPixel = quint16(c.bits);
        bmp.compression = c.compression;
        bmp.height = c.topDown ? -1 : 1;
        if (c.bits <= 8)
            bmp.palette = QList<QRgb>(1 << c.bits, red);
        if (c.compression == 3)
            bmp.masks = std::array<quint32, 3>{0xFF0000, 0xFF00, 0xFF};
        // The stream {1, 0, 0, 1} is one pixel of index 0 and then end of bitmap; the other cases
        // get one 4-byte zero row.
        bmp.pixelData = (c.compression == 1 || c.compression == 2) ? bytes({1, 0, 0, 1})
                                                                    : QByteArray(4, '\0');
        EXPECT_EQ(!BMPDecoder::decode(bmp.bytes()).isNull(), c.decodes) << c.id;
    }
}

TEST(BMPDecoder, CoreHeaderWith24BitsHasNoPalette)
{
    BmpBuilder bmp;
    // Header size 12 is the core header; its pixel bytes 255,0,0 and 0,255,0 are B, G, R, giving
    // blue then green.
    bmp.headerSize = 12;
    bmp.width = 2;
    bmp.pixelData = BmpBuilder::rows({bytes({255, 0, 0, 0, 255, 0})});
    EXPECT_EQ(pixels(BMPDecoder::decode(bmp.bytes())), (QList<QRgb>{blue, green}));
}

TEST(BMPDecoder, CoreHeaderPaletteHasThreeByteEntries)
{
    // 0x40 is 0100 0000: pixel 0 reads bit 7 (0, red) and pixel 1 reads bit 6 (1, green), which
    // holds only if the 3-byte palette entries are read as such.
    BmpBuilder bmp = paletted(1, 2, 1, {red, green}, BmpBuilder::rows({bytes({0x40})}));
    bmp.headerSize = 12;
    EXPECT_EQ(pixels(BMPDecoder::decode(bmp.bytes())), (QList<QRgb>{red, green}));
}

TEST(BMPDecoder, LargerInfoHeadersDecode)
{
    for (const quint32 size : {52u, 56u, 108u, 124u}) {
        BmpBuilder bmp;
        bmp.headerSize = size;
        bmp.pixelData = BmpBuilder::rows({bytes({0, 255, 0})});
        EXPECT_EQ(pixels(BMPDecoder::decode(bmp.bytes())), QList<QRgb>{green}) << size;
    }
}

TEST(BMPDecoder, ColoursUsedBoundsThePalette)
{
    QList<QRgb> full;
    for (int i = 0; i < 256; ++i)
        full.append(qRgb(i, 0, 0));
    // colorsUsed 300 exceeds what 8 bits can index; indexes 255 and 7 still map through the
    // 256-entry palette.
    BmpBuilder many = paletted(8, 2, 1, full, BmpBuilder::rows({bytes({255, 7})}));
    many.colorsUsed = 300;
    EXPECT_EQ(pixels(BMPDecoder::decode(many.bytes())), (QList<QRgb>{qRgb(255, 0, 0), qRgb(7, 0, 0)}));

    // With two colours used, index 2 lies outside the palette and decodes as black.
    BmpBuilder two = paletted(8, 3, 1, {red, green}, BmpBuilder::rows({bytes({0, 1, 2})}));
    two.colorsUsed = 2;
    EXPECT_EQ(pixels(BMPDecoder::decode(two.bytes())), (QList<QRgb>{red, green, black}));

    BmpBuilder shortPalette = paletted(8, 1, 1, {red, green}, BmpBuilder::rows({bytes({0})}));
    shortPalette.pixelData.clear();
    EXPECT_TRUE(BMPDecoder::decode(shortPalette.bytes()).isNull());
}

TEST(BMPDecoder, ImplausiblePixelOffsetFallsBackToThePaletteEnd)
{
    BmpBuilder bmp = paletted(8, 1, 1, {red, green}, BmpBuilder::rows({bytes({1})}));
    bmp.colorsUsed = 2;
    // 14-byte file header + 40-byte info header + 2 palette entries × 4 bytes = 62.
    const quint32 paletteEnd = 14 + 40 + 8;
    // 58 points inside the palette, 66 past the end of a one-row file, and 0xFFFFFFFF far beyond
    // it; each falls back to 62, where index 1 gives green.
    for (const quint32 offset : {paletteEnd - 4, paletteEnd + 4, 0xFFFFFFFFu}) {
        bmp.pixelOffset = offset;
        EXPECT_EQ(pixels(BMPDecoder::decode(bmp.bytes())), QList<QRgb>{green}) << offset;
    }
    // A plausible offset is honoured.
    bmp.pixelData = BmpBuilder::rows({bytes({0}), bytes({1})});
    // With two rows stored, 66 lands on the second row (index 1, green), while the fallback offset
    // 62 would read index 0 and give red.
    bmp.pixelOffset = paletteEnd + 4;
    EXPECT_EQ(pixels(BMPDecoder::decode(bmp.bytes())), QList<QRgb>{green});
}

TEST(BMPDecoder, SixteenBitChannels)
{
    // 31 in a 5-bit channel is 255, 16 is 131.
    const quint16 value555 = (31 << 10) | (16 << 5) | 0;
    BmpBuilder bmp;
    bmp.bitsPerPixel = 16;
    bmp.pixelData = BmpBuilder::rows({bytes({value555 & 0xFF, value555 >> 8})});
    EXPECT_EQ(pixels(BMPDecoder::decode(bmp.bytes())), QList<QRgb>{qRgb(255, 131, 0)});

    // The expected values follow v × 255 / max, truncated: green 32 × 255 / 63 = 129.5 → 129, blue
    // 16 × 255 / 31 = 131.6 → 131.
    const quint16 value565 = (31 << 11) | (32 << 5) | 16;
    bmp.compression = 3;
    bmp.masks = std::array<quint32, 3>{0xF800, 0x07E0, 0x001F};
    bmp.pixelData = BmpBuilder::rows({bytes({value565 & 0xFF, value565 >> 8})});
    EXPECT_EQ(pixels(BMPDecoder::decode(bmp.bytes())), QList<QRgb>{qRgb(255, 129, 131)});
}

TEST(BMPDecoder, ThirtyTwoBitsIsAlwaysOpaque)
{
    BmpBuilder bmp;
    bmp.bitsPerPixel = 32;
    bmp.width = 2;
    // Each pixel is B, G, R and a fourth byte; both 0 and 0x80 there still give fully opaque
    // colours.
    bmp.pixelData = bytes({10, 20, 30, 0, 40, 50, 60, 0x80});
    EXPECT_EQ(pixels(BMPDecoder::decode(bmp.bytes())), (QList<QRgb>{qRgb(30, 20, 10), qRgb(60, 50, 40)}));
}

TEST(BMPDecoder, FullWidthMasksUse64BitArithmetic)
{
    BmpBuilder bmp;
    bmp.bitsPerPixel = 32;
    bmp.compression = 3;
    // Red's mask spans all 32 bits and green's is empty: an all-ones pixel must give red 255,
    // green 0 and blue 255.
    bmp.masks = std::array<quint32, 3>{0xFFFFFFFF, 0, 0x000000FF};
    bmp.pixelData = bytes({0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(pixels(BMPDecoder::decode(bmp.bytes())), QList<QRgb>{qRgb(255, 0, 255)});

    bmp.bitsPerPixel = 16;
    bmp.pixelData = BmpBuilder::rows({bytes({0xFF, 0xFF})});
    EXPECT_FALSE(BMPDecoder::decode(bmp.bytes()).isNull());
}

TEST(BMPDecoder, OneByteShortIsRefused)
{
    // Width 3 at 24 bits is 9 bytes padded to 12, so two rows need exactly 24 bytes.
    BmpBuilder bmp;
    bmp.width = 3;
    bmp.height = 2;
    bmp.pixelData = QByteArray(24, '\0');
    EXPECT_FALSE(BMPDecoder::decode(bmp.bytes()).isNull());
    bmp.truncateBy = 1;
    EXPECT_TRUE(BMPDecoder::decode(bmp.bytes()).isNull());
}

TEST(BMPDecoder, RunLengthStreams)
{
    struct Case {
        const char* id;
        bool rle4;
        int width;
        int height;
        QByteArray stream;
        std::optional<QList<QRgb>> expected; // rows top first
    };
    // RLE8 codes: (n, i) paints n pixels of index i; (0, 0) ends the line, (0, 1) ends the bitmap,
    // (0, 2, dx, dy) moves the cursor, and (0, n ≥ 3) copies n indexes padded to an even count.
    // Pixels never painted keep index 0, blue.
    const QList<QRgb> palette = {blue, red, green};
    // Traces: early_eol_and_delta paints red at the bottom left, ends the line, then moves by (1,
    // 1) to put green in the middle of the top row; run_past_right_edge keeps 2 of 5 reds and also
    // drops the next green because the cursor stays past the edge; absolute_run_padded copies 1,
    // 2, 1 and skips one pad byte; a delta or end of line beyond the last row ends decoding
    // without an end code.
    const Case cases[] = {
        {"encoded_rows", false, 2, 2, bytes({2, 1, 0, 0, 2, 2, 0, 1}),
         QList<QRgb>{green, green, red, red}},
        {"missing_end", false, 2, 1, bytes({2, 1}), std::nullopt},
        {"truncated_pair", false, 2, 1, bytes({2}), std::nullopt},
        {"early_eol_and_delta_leave_entry_0", false, 3, 3, bytes({1, 1, 0, 0, 0, 2, 1, 1, 1, 2, 0, 1}),
         QList<QRgb>{blue, green, blue, blue, blue, blue, red, blue, blue}},
        {"delta_past_last_row_ends", false, 2, 2, bytes({1, 1, 0, 2, 0, 5}),
         QList<QRgb>{blue, blue, red, blue}},
        {"eol_on_last_row_ends", false, 1, 1, bytes({1, 2, 0, 0}), QList<QRgb>{green}},
        {"run_past_right_edge_is_dropped", false, 2, 2, bytes({5, 1, 1, 2, 0, 0, 1, 2, 0, 1}),
         QList<QRgb>{green, blue, red, red}},
        {"absolute_run_padded", false, 4, 1, bytes({0, 3, 1, 2, 1, 0, 1, 2, 0, 1}),
         QList<QRgb>{red, green, red, green}},
        {"absolute_run_short", false, 4, 1, bytes({0, 4, 1, 2}), std::nullopt},
        {"rle4_encoded_alternates", true, 3, 1, bytes({3, 0x12, 0, 1}), QList<QRgb>{red, green, red}},
        {"rle4_absolute_three_pixels", true, 3, 1, bytes({0, 3, 0x21, 0x20, 0, 1}),
         QList<QRgb>{green, red, green}},
        {"index_outside_palette_is_black", false, 1, 1, bytes({1, 9, 0, 1}), QList<QRgb>{black}},
    };
    for (const Case& c : cases) {
        BmpBuilder bmp = rle8(c.width, c.height, palette, c.stream);
        // RLE4 uses the same codes with two 4-bit indexes per byte, high nibble first: 0x12
        // alternates 1, 2, 1 over three pixels.
        if (c.rle4) {
            bmp.bitsPerPixel = 4;
            bmp.compression = 2;
        }
        const QImage image = BMPDecoder::decode(bmp.bytes());
        // The refused cases run out of bytes before an end code: a stream with no end, a lone
        // count byte, and an absolute run of 4 with only 2 indexes.
        if (!c.expected) {
            EXPECT_TRUE(image.isNull()) << c.id;
            continue;
        }
        ASSERT_FALSE(image.isNull()) << c.id;
        EXPECT_EQ(pixels(image), *c.expected) << c.id;
    }
}

TEST(BMPDecoder, LongRunsPastTheEdgeStayLinear)
{
    // 8 MiB of 255-pixel runs on a 1-pixel row: dropped pixels are skipped, not visited.
    QByteArray stream;
    // 4,194,303 runs ask for about 1.07 billion pixels in all; only the first lands, as red at (0,
    // 0), and the end code brings the stream to exactly 8 MiB.
    stream.reserve(8 * 1024 * 1024 + 2);
    for (int i = 0; i < 4 * 1024 * 1024 - 1; ++i)
        stream.append("\xFF\x01", 2);
    stream.append("\x00\x01", 2);
    const QImage image = BMPDecoder::decode(rle8(1, 1, {blue, red}, stream).bytes());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(0, 0), red);
}
