/*
 * Tests the cursor decoders against hand-built byte streams. CursorBitmap::decode picks one image
 * out of an ICO/CUR directory and decodes it, CursorParser::parse accepts a whole still cursor
 * file up to a byte cap, and AniParser::parse reads a RIFF ANI file into frames and timed steps.
 * SkinCursor::Frame::upscaled enlarges a decoded frame. CursorBuilder builds every input in
 * layers: a Dib is serialised into an Entry's data, entries go into a directory, and icons go into
 * "fram" LIST chunks inside a RIFF. Each test then states the pixels, hot spot, step list or
 * refusal it expects.
 */
#include "SkinKit/Cursors/AniParser.h"
#include "SkinKit/Cursors/CursorBitmap.h"
#include "SkinKit/Cursors/CursorParser.h"
#include "SkinKitTestSupport/CursorBuilder.h"

#include <gtest/gtest.h>

using namespace SkinKit;
using SkinKitTestSupport::CursorBuilder;
using Entry = CursorBuilder::Entry;
using Dib = CursorBuilder::Dib;

namespace {

// A one-colour ARGB32 image used as pixel source; QImage::fill sets every pixel, alpha included.
QImage filled(QSize size, QRgb color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Left half black, right half red; alpha 128 in the bottom row.
QImage halves()
{
    // The red channel is 0 exactly where x < 16, so a mask keyed on the left half covers exactly
    // the black pixels; the alpha-128 bottom row shows whether the decoder reads alpha from the
    // data.
    QImage image(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, qRgba(x < 16 ? 0 : 255, 0, 0, y == 31 ? 128 : 255));
    return image;
}

// The entry's width and height are the sizes the directory declares, which ranking uses; they are
// separate from the DIB's own header. The hot spot defaults to (0, 0), and data is the serialised
// DIB.
Entry dibEntry(const Dib& dib, int width, int height, QPoint hotSpot = {})
{
    Entry entry;
    entry.width = width;
    entry.height = height;
    entry.hotSpot = hotSpot;
    entry.data = dib.bytes();
    return entry;
}

// The DIB header height counts colour rows plus AND-mask rows, so a 32-row image with a mask
// declares 64; maskBit is handed to rows32 to choose which pixels get a mask bit.
Dib dib32(const QImage& image, bool withAlpha, bool withMask,
          const std::function<bool(int, int)>& maskBit = {})
{
    Dib dib;
    dib.width = image.width();
    dib.height = image.height() * (withMask ? 2 : 1);
    dib.pixels = CursorBuilder::rows32(image, withAlpha, withMask, maskBit);
    return dib;
}

// Builds a 2 × 1, 4-bit DIB whose palette entry i is red 10 × i. Both pixels share firstByte, and
// three zero bytes pad the 1-byte row to the 4-byte row length that DIBs use.
Dib dib4(int colorsUsed, int paletteSize, quint8 firstByte)
{
    Dib dib;
    dib.width = 2;
    dib.height = 1;
    dib.bitsPerPixel = 4;
    dib.colorsUsed = quint32(colorsUsed);
    for (int i = 0; i < paletteSize; ++i)
        dib.palette.append(qRgb(10 * i, 0, 0));
    dib.pixels = QByteArray(1, char(firstByte)) + QByteArray(3, '\0');
    return dib;
}

// Wraps the entries in a directory of the given type (1 icon, 2 cursor) and decodes it.
std::optional<SkinCursor::Frame> decode(quint16 type, const QList<Entry>& entries)
{
    return CursorBitmap::decode(CursorBuilder::directory(type, entries));
}

// Sets the mask bit for the left 16 columns on every row.
const auto leftHalf = [](int x, int) { return x < 16; };

// Packs a still 32 × 32 cursor into an "icon" chunk, the form that the fram lists in the ANI tests
// hold.
QByteArray icon(QRgb color)
{
    return CursorBuilder::chunk("icon", CursorBuilder::stillCursor(filled({32, 32}, color), {}));
}

} // namespace

// With every mask bit set and no alpha in the data, only the black pixels become transparent and
// the red ones stay opaque; the hot spot is taken from the entry.
TEST(CursorBitmap, MaskWithoutAlphaClearsOnlyBlackPixels)
{
    const auto frame = decode(2, {dibEntry(dib32(halves(), false, true, [](int, int) { return true; }), 32, 32, {5, 7})});
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->image.size(), QSize(32, 32));
    EXPECT_EQ(frame->image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(frame->hotSpot, QPoint(5, 7));
    EXPECT_EQ(frame->image.pixel(0, 0), qRgba(0, 0, 0, 0));
    EXPECT_EQ(frame->image.pixel(20, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(frame->image.pixel(20, 31), qRgba(255, 0, 0, 255)); // no alpha: fourth bytes all 0
}

// When the data carries alpha, the mask clears every masked pixel whatever its colour, and
// unmasked pixels keep their own alpha.
TEST(CursorBitmap, AlphaComesFromTheDataAndTheMaskClearsEverything)
{
    const auto frame = decode(2, {dibEntry(dib32(halves(), true, true, leftHalf), 32, 32)});
    ASSERT_TRUE(frame);
    EXPECT_EQ(qAlpha(frame->image.pixel(0, 0)), 0);
    EXPECT_EQ(frame->image.pixel(20, 0), qRgba(255, 0, 0, 255));
    // Premultiplied: (255 × 128 + 127) / 255 = 128.
    EXPECT_EQ(frame->image.pixel(20, 31), qRgba(128, 0, 0, 128));

    // The same data with the mask over all pixels shows that red pixels are cleared too, not only
    // black ones.
    const auto redMasked = decode(2, {dibEntry(dib32(halves(), true, true, [](int, int) { return true; }), 32, 32)});
    ASSERT_TRUE(redMasked);
    EXPECT_EQ(redMasked->image.pixel(20, 0), qRgba(0, 0, 0, 0));
}

// Without mask rows or alpha, even black pixels come out fully opaque.
TEST(CursorBitmap, WithoutAMaskTheImageIsOpaque)
{
    const auto frame = decode(2, {dibEntry(dib32(halves(), false, false), 32, 32)});
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->image.pixel(0, 0), qRgba(0, 0, 0, 255));
}

// A type 1 directory gives hot spot (0, 0) whatever the entry says. In type 2 each coordinate is
// clamped to the image: 40 becomes 31, and 65535 becomes 31.
TEST(CursorBitmap, HotSpots)
{
    const Dib dib = dib32(filled({32, 32}, qRgb(1, 2, 3)), false, true);
    EXPECT_EQ(decode(1, {dibEntry(dib, 32, 32, {5, 7})})->hotSpot, QPoint(0, 0));
    EXPECT_EQ(decode(2, {dibEntry(dib, 32, 32, {40, 3})})->hotSpot, QPoint(31, 3));
    EXPECT_EQ(decode(2, {dibEntry(dib, 32, 32, {3, 65535})})->hotSpot, QPoint(3, 31));
}

// Three candidates are offered: a 16 × 16, a 4-bit 32 × 32 and a 32-bit 32 × 32. The 32-bit 32 ×
// 32 (red 3) wins because 32 × 32 ranks first and then greater depth.
TEST(CursorBitmap, RankingPrefers32By32ThenDepthThenOrder)
{
    const Entry small = dibEntry(dib32(filled({16, 16}, qRgb(1, 0, 0)), false, true), 16, 16);
    Dib fourBit = dib4(0, 16, 0x11);
    fourBit.width = 32;
    fourBit.height = 64;
    // A 32-wide 4-bit row is 16 bytes, so 32 colour rows take 512 bytes; 1-bit mask rows are 4
    // bytes each, adding 128.
    fourBit.pixels = QByteArray(32 * 16 + 32 * 4, char(0x11));
    const Entry shallow = dibEntry(fourBit, 32, 32);
    const Entry deep = dibEntry(dib32(filled({32, 32}, qRgb(3, 0, 0)), false, true), 32, 32);
    EXPECT_EQ(decode(2, {small, shallow, deep})->image.pixel(0, 0), qRgb(3, 0, 0));

    const Entry large = dibEntry(dib32(filled({48, 48}, qRgb(4, 0, 0)), false, true), 48, 48);
    // Neither 48 × 48 nor 16 × 16 is 32 × 32, and both have the same depth, so the one listed
    // first wins in each order.
    EXPECT_EQ(decode(2, {large, small})->image.size(), QSize(48, 48));
    EXPECT_EQ(decode(2, {small, large})->image.size(), QSize(16, 16));

    // Width byte 0 means 256: it ranks after a 48 × 48.
    Entry huge = dibEntry(dib32(filled({256, 256}, qRgb(5, 0, 0)), false, true), 0, 0);
    EXPECT_EQ(decode(2, {huge, large})->image.size(), QSize(48, 48));
    EXPECT_EQ(decode(2, {huge})->image.size(), QSize(256, 256));
}

// Cutting 200 bytes makes the first entry fail to decode, so the next-ranked entry is decoded
// instead.
TEST(CursorBitmap, AFailingEntryLetsTheNextRankedOneTry)
{
    Entry broken = dibEntry(dib32(filled({32, 32}, qRgb(1, 0, 0)), false, true), 32, 32);
    broken.data.chop(200);
    const Entry fallback = dibEntry(dib32(filled({16, 16}, qRgb(2, 0, 0)), false, true), 16, 16);
    EXPECT_EQ(decode(2, {broken, fallback})->image.pixel(0, 0), qRgb(2, 0, 0));
    Entry outside = fallback;
    // An offset past the end of the directory bytes also counts as a failing entry rather than
    // refusing the whole file.
    outside.offset = 100000;
    EXPECT_EQ(decode(2, {outside, fallback})->image.size(), QSize(16, 16));
}

TEST(CursorBitmap, FourBitPalettes)
{
    // u = 0: 16 colours; pixel 5 reads entry 5.
    EXPECT_EQ(decode(2, {dibEntry(dib4(0, 16, 0x51), 2, 1)})->image.pixel(0, 0), qRgb(50, 0, 0));
    // u = 3: a 12-byte palette; pixels start right after it; index 5 is black.
    const auto frame = decode(2, {dibEntry(dib4(3, 3, 0x52), 2, 1)});
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->image.pixel(0, 0), qRgb(0, 0, 0));
    // The low nibble 2 reads palette entry 2, red 10 × 2 = 20.
    EXPECT_EQ(frame->image.pixel(1, 0), qRgb(20, 0, 0));
}

// Each case changes one field of a valid 32 × 32 masked 32-bit DIB, and each change alone must
// make decoding fail: a height that is neither the image height nor twice it, a negative height,
// width 257, header size 39, depth 3, RLE compression, bit-field masks in an order other than the
// usual one, or pixel data shorter by one byte more than a full colour plane.
TEST(CursorBitmap, RefusedHeaders)
{
    struct Case {
        const char* id;
        std::function<void(Dib&, Entry&)> change;
    };
    const Case cases[] = {
        {"triple_height", [](Dib& d, Entry&) { d.height = 96; }},
        {"negative_height", [](Dib& d, Entry&) { d.height = -64; }},
        {"width_257", [](Dib& d, Entry&) { d.width = 257; }},
        {"header_39", [](Dib& d, Entry&) { d.headerSize = 39; }},
        {"depth_3", [](Dib& d, Entry&) { d.bitsPerPixel = 3; }},
        {"rle", [](Dib& d, Entry&) { d.compression = 1; }},
        {"bitfields_other_masks",
         [](Dib& d, Entry&) {
             d.compression = 3;
             d.masks = std::array<quint32, 3>{0xFF, 0xFF00, 0xFF0000};
         }},
        {"too_few_pixels", [](Dib& d, Entry&) { d.pixels.chop(32 * 4 * 32 + 1); }},
    };
    for (const Case& c : cases) {
        Dib dib = dib32(filled({32, 32}, qRgb(1, 2, 3)), false, true);
        Entry entry = dibEntry(dib, 32, 32);
        c.change(dib, entry);
        // dibEntry copied the DIB bytes before the change, so the data is serialised again to
        // carry the change.
        entry.data = dib.bytes();
        EXPECT_FALSE(decode(2, {entry})) << c.id;
    }
    // Standard bit-field masks are accepted.
    Dib fields = dib32(filled({32, 32}, qRgb(1, 2, 3)), false, true);
    fields.compression = 3;
    fields.masks = std::array<quint32, 3>{0xFF0000, 0xFF00, 0xFF};
    // Compression 3 with masks 0xFF0000, 0xFF00, 0xFF reads the same pixels as plain 32-bit data.
    EXPECT_EQ(decode(2, {dibEntry(fields, 32, 32)})->image.pixel(0, 0), qRgb(1, 2, 3));
}

// Directory checks: only type 2 is accepted here (type 1 passes in the hot spot test), there must
// be from 1 to 64 entries, the first reserved byte must be 0, and the data must hold the whole
// 6-byte header plus each 16-byte entry; 6 + 15 bytes stops one byte short.
TEST(CursorBitmap, DirectoryRules)
{
    const Entry good = dibEntry(dib32(filled({32, 32}, qRgb(1, 2, 3)), false, true), 32, 32);
    EXPECT_TRUE(decode(2, {good}));
    EXPECT_FALSE(decode(3, {good}));
    EXPECT_FALSE(decode(2, {}));
    EXPECT_FALSE(decode(2, QList<Entry>(65, good)));
    EXPECT_TRUE(decode(2, QList<Entry>(64, good)));
    QByteArray cut = CursorBuilder::directory(2, {good}).left(6 + 15);
    EXPECT_FALSE(CursorBitmap::decode(cut));
    QByteArray reserved = CursorBuilder::directory(2, {good});
    reserved[0] = 1;
    EXPECT_FALSE(CursorBitmap::decode(reserved));
    EXPECT_FALSE(CursorBitmap::decode(QByteArray(1, '\0')));
}

// A PNG entry leaves the declared width and height at their defaults, yet the frame takes its 20 ×
// 10 size from the PNG itself. The hot spot (30, 30) is clamped to (19, 9). A 257 × 257 PNG and a
// PNG signature followed by junk are both refused.
TEST(CursorBitmap, PngEntries)
{
    Entry entry;
    entry.data = CursorBuilder::png(filled({20, 10}, qRgba(0, 0, 255, 255)));
    entry.hotSpot = {30, 30};
    const auto frame = decode(2, {entry});
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->image.size(), QSize(20, 10));
    EXPECT_EQ(frame->image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(frame->hotSpot, QPoint(19, 9));

    entry.data = CursorBuilder::png(filled({257, 257}, qRgb(0, 0, 255)));
    EXPECT_FALSE(decode(2, {entry}));
    entry.data = QByteArray("\x89PNG", 4) + QByteArray(40, 'x');
    EXPECT_FALSE(decode(2, {entry}));
}

// A still cursor yields one step, {frame 0, duration 0}, is not animated, and has a zero cycle.
// Zero-padding it to exactly maxBytes still parses, one byte more is refused, and four bytes
// spelling "RIFF" are refused as a truncated ANI.
TEST(CursorParser, SizeCapAndFormatChoice)
{
    QByteArray still = CursorBuilder::stillCursor(filled({32, 32}, qRgb(1, 2, 3)), {1, 1});
    const auto cursor = CursorParser::parse(still);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->steps, (QList<SkinCursor::Step>{{0, 0}}));
    EXPECT_FALSE(cursor->isAnimated());
    EXPECT_EQ(cursor->cycleDuration(), 0);

    still.resize(CursorParser::maxBytes, '\0');
    EXPECT_TRUE(CursorParser::parse(still));
    still.append('\0');
    EXPECT_FALSE(CursorParser::parse(still));
    EXPECT_FALSE(CursorParser::parse("RIFF"));
}

TEST(AniParser, StepsFromHeaderRatesAndSequence)
{
    const QByteArray frames = CursorBuilder::list("fram", icon(qRgb(1, 0, 0)) + icon(qRgb(2, 0, 0)) + icon(qRgb(3, 0, 0)));
    // anih(0, 10) declares no step count, so each of the three decoded frames becomes one step of
    // 10/60 s in file order.
    const auto plain = AniParser::parse(CursorBuilder::riff(CursorBuilder::anih(0, 10) + frames));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->frames.size(), 3);
    EXPECT_EQ(plain->steps, (QList<SkinCursor::Step>{{0, 10 / 60.0}, {1, 10 / 60.0}, {2, 10 / 60.0}}));
    EXPECT_TRUE(plain->isAnimated());
    EXPECT_EQ(plain->frames[2].image.pixel(0, 0), qRgb(3, 0, 0));

    const auto rated = AniParser::parse(CursorBuilder::riff(
        CursorBuilder::anih(3, 10) + CursorBuilder::values("rate", {0, 6}) + frames));
    ASSERT_TRUE(rated);
    // Rate entries override the header rate step by step: the listed 0 is expected as 1/60 s, 6 as
    // 6/60 s, and the third step, which has no rate entry, keeps the header's 10.
    EXPECT_EQ(rated->steps, (QList<SkinCursor::Step>{{0, 1 / 60.0}, {1, 6 / 60.0}, {2, 10 / 60.0}}));

    // Icon 2 does not decode: frame numbers count decoded icons only.
    const QByteArray badThird = CursorBuilder::list("fram", icon(qRgb(1, 0, 0)) + icon(qRgb(2, 0, 0))
                                                                + CursorBuilder::chunk("icon", "broken"));
    const auto sequenced = AniParser::parse(CursorBuilder::riff(
        CursorBuilder::anih(3, 6) + CursorBuilder::values("seq ", {0, 2, 0}) + badThird));
    ASSERT_TRUE(sequenced);
    // Only two icons decode, so seq entry 2 names no frame and its step is dropped; the two
    // remaining steps both show frame 0 for 6/60 = 0.1 s.
    EXPECT_EQ(sequenced->steps, (QList<SkinCursor::Step>{{0, 0.1}, {0, 0.1}}));
    const SkinCursor threeSteps{{}, {{0, 0.1}, {0, 0.1}, {0, 0.1}}};
    // cycleDuration sums the step durations: 3 × 0.1.
    EXPECT_DOUBLE_EQ(threeSteps.cycleDuration(), 0.3);
}

// Each file must parse or fail as marked. anih's third argument is the flag and its fourth the
// declared length: a 35-byte header, a clear flag, a form other than "ACON" and icons outside a
// fram list are refused. Only the first usable anih counts, but a too-short one is skipped. Odd
// chunks are padded to even, a chunk longer than its list is refused, four nested LISTs are
// accepted but five are not, a LIST too short for its form type is refused, and bytes after the
// RIFF are ignored.
TEST(AniParser, RefusedFiles)
{
    const QByteArray frames = CursorBuilder::list("fram", icon(qRgb(1, 0, 0)));
    struct Case {
        const char* id;
        QByteArray file;
        bool parses;
    };
    const Case cases[] = {
        {"valid", CursorBuilder::riff(CursorBuilder::anih(1, 10) + frames), true},
        {"short_anih", CursorBuilder::riff(CursorBuilder::anih(1, 10, 1, 35) + frames), false},
        {"flag_clear", CursorBuilder::riff(CursorBuilder::anih(1, 10, 0) + frames), false},
        {"wrong_form", CursorBuilder::riff(CursorBuilder::anih(1, 10) + frames, "AVI "), false},
        {"icons_outside_fram", CursorBuilder::riff(CursorBuilder::anih(1, 10) + icon(qRgb(1, 0, 0))), false},
        {"first_anih_wins",
         CursorBuilder::riff(CursorBuilder::anih(1, 10, 0) + CursorBuilder::anih(1, 10, 1) + frames), false},
        {"short_anih_then_usable",
         CursorBuilder::riff(CursorBuilder::anih(1, 10, 1, 20) + CursorBuilder::anih(1, 10) + frames), true},
        {"odd_chunk_padded",
         CursorBuilder::riff(CursorBuilder::chunk("junk", "abc") + CursorBuilder::anih(1, 10) + frames), true},
        {"chunk_overruns_list",
         CursorBuilder::riff(CursorBuilder::anih(1, 10)
                             + CursorBuilder::list("fram", CursorBuilder::chunk("icon", "x", 5000))),
         false},
        {"four_deep",
         CursorBuilder::riff(CursorBuilder::anih(1, 10)
                             + CursorBuilder::list("a   ", CursorBuilder::list("b   ", CursorBuilder::list("c   ", frames)))),
         true},
        {"five_deep",
         CursorBuilder::riff(CursorBuilder::anih(1, 10)
                             + CursorBuilder::list("a   ", CursorBuilder::list("b   ", CursorBuilder::list("c   ", CursorBuilder::list("d   ", frames))))),
         false},
        {"list_under_4_bytes", CursorBuilder::riff(CursorBuilder::anih(1, 10) + CursorBuilder::chunk("LIST", "ab") + frames), false},
        {"trailing_bytes", CursorBuilder::riff(CursorBuilder::anih(1, 10) + frames) + "xyz", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AniParser::parse(c.file).has_value(), c.parses) << c.id;
}

// Upscaling repeats each pixel in a factor × factor block with no blending, so doubled (x, y)
// equals source (x / 2, y / 2). Factor 1 returns the same image, factors 1 to 8 are accepted, and
// 0 and 9 give a null image.
TEST(SkinCursor, UpscaledRepeatsPixelsExactly)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, qRgba(x * 4, y * 4, 0, (x + y) % 2 ? 255 : 0));
    const SkinCursor::Frame frame{image, {3, 4}};
    const QImage doubled = frame.upscaled(2);
    ASSERT_EQ(doubled.size(), QSize(64, 64));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(doubled.pixel(x, y), image.pixel(x / 2, y / 2)) << x << "," << y;
    EXPECT_EQ(frame.upscaled(1), image);
    EXPECT_TRUE(frame.upscaled(0).isNull());
    EXPECT_TRUE(frame.upscaled(9).isNull());
    EXPECT_EQ(frame.upscaled(8).size(), QSize(256, 256));
}
