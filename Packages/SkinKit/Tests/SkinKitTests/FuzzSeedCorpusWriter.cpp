// Writes the seed corpora of the skin fuzz targets from the fixture builders. Disabled: run it by
// hand after a change to the builders or the formats, with the Fuzz folder of the source tree:
//   TAVLEN_FUZZ_DIR=$PWD/Fuzz SkinKitTests --gtest_also_run_disabled_tests
//       --gtest_filter='FuzzSeedCorpus.*'
#include "SkinKitTestSupport/BmpBuilder.h"
#include "SkinKitTestSupport/CursorBuilder.h"
#include "SkinKitTestSupport/HostileArchives.h"
#include "SkinKitTestSupport/SkinFactory.h"
#include "SkinKitTestSupport/ZipBuilder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace SkinKitTestSupport;

namespace {

void write(const QString& target, const QString& name, const QByteArray& bytes)
{
    // Files go to <TAVLEN_FUZZ_DIR>/<target>/corpus; mkpath creates any missing folders and does
    // nothing if they exist.
    const QString folder = qEnvironmentVariable("TAVLEN_FUZZ_DIR") + "/" + target + "/corpus";
    QDir().mkpath(folder);
    QFile file(folder + "/" + name);
    // A failing gtest assertion here returns from this helper only, and the test then goes on to
    // the next file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Each int is cut to one char, so values must lie in 0..255.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Pixels where x + y is odd are red with alpha 200 and the rest are opaque black, e.g. (0, 0) is
// black and (1, 0) is red, so decoders see both colour and partial alpha.
QImage checker(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgba(255, 0, 0, 200) : qRgba(0, 0, 0, 255));
    return image;
}

} // namespace

TEST(FuzzSeedCorpus, DISABLED_Write)
{
    // Without the variable, `write` would build paths such as "/SkinArchive/corpus" at the
    // filesystem root.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("TAVLEN_FUZZ_DIR"));

    // Archives.
    SkinFactory small = SkinFactory::withoutSheets();
    small.sheetSize("MAIN", {8, 4}).sheet("MAIN", SkinFactory::Format::bmp).member("viscolor.txt", "1,2,3\n");
    write("SkinArchive", "small-skin.wsz", small.zipBytes());
    // The entry carries real region text but a CRC field set to 1.
    ZipBuilder::Entry wrongCrc;
    wrongCrc.name = "region.txt";
    wrongCrc.data = "[Normal]\nNumPoints=3\nPointList=0,0,1,0,1,1\n";
    wrongCrc.crc = 1;
    ZipBuilder::Entry unknownMethod;
    unknownMethod.name = "x.bmp";
    unknownMethod.data = "data";
    unknownMethod.methodId = 77;
    // One archive holding a directory, a symlink with an absolute target, a member in a folder
    // with an upper-case name, a truncated deflate stream, the two entries above and a member
    // without an extension.
    write("SkinArchive", "odd-members.zip",
          ZipBuilder()
              .addDirectory("Skin/")
              .addSymlink("Skin/link.bmp", "/etc/passwd")
              .add("Skin/Main.BMP", "not really", ZipBuilder::Method::deflated)
              .addCorruptDeflate("pledit.txt", 100)
              .add(wrongCrc)
              .add(unknownMethod)
              .add("readme", "text")
              .bytes());
    for (const HostileArchives::Case& hostile : HostileArchives::all(HostileArchives::Scale::small)) {
        // Only hostile cases of at most 64 KiB become seeds; larger ones are skipped.
        if (hostile.bytes.size() <= 64 * 1024)
            write("SkinArchive", "hostile-" + hostile.name + ".wsz", hostile.bytes);
    }

    // Bitmaps.
    write("BMPDecoder", "24bit.bmp", BmpBuilder::fromImage(checker({5, 3})));
    BmpBuilder core;
    // A header size of 12 is the BMP core header. At 1 bit per pixel, the byte 0x40 gives pixel 0
    // index 0 (black) and pixel 1 index 1 (white).
    core.headerSize = 12;
    core.width = 2;
    core.bitsPerPixel = 1;
    core.palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    core.pixelData = BmpBuilder::rows({bytes({0x40})});
    write("BMPDecoder", "core-1bit.bmp", core.bytes());
    BmpBuilder eight;
    eight.bitsPerPixel = 8;
    eight.width = 3;
    // A negative height stores rows top-down; the second row uses index 5, which lies past the
    // three-entry palette.
    eight.height = -2;
    eight.colorsUsed = 3;
    eight.palette = {qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9)};
    eight.pixelData = BmpBuilder::rows({bytes({0, 1, 2}), bytes({2, 1, 5})});
    write("BMPDecoder", "8bit-top-down.bmp", eight.bytes());
    BmpBuilder rle8 = eight;
    rle8.height = 3;
    // BMP compression 1 is RLE8, and 2 below is RLE4; the run data is copied from `eight` and then
    // replaced.
    rle8.compression = 1;
    rle8.pixelData = bytes({2, 1, 0, 0, 0, 3, 1, 2, 0, 0, 0, 2, 1, 1, 5, 2, 0, 1});
    write("BMPDecoder", "rle8.bmp", rle8.bytes());
    BmpBuilder rle4 = rle8;
    rle4.bitsPerPixel = 4;
    rle4.compression = 2;
    rle4.pixelData = bytes({3, 0x12, 0, 0, 0, 3, 0x21, 0x20, 0, 1});
    write("BMPDecoder", "rle4.bmp", rle4.bytes());
    BmpBuilder fields;
    fields.headerSize = 56;
    fields.bitsPerPixel = 16;
    // Compression 3 means bitfields, with 5-6-5 masks. The pixel 0xFFFF fills all three fields,
    // while 0x001F sets only the blue mask.
    fields.compression = 3;
    fields.width = 2;
    fields.masks = std::array<quint32, 3>{0xF800, 0x07E0, 0x001F};
    fields.pixelData = BmpBuilder::rows({bytes({0xFF, 0xFF, 0x1F, 0x00})});
    write("BMPDecoder", "565.bmp", fields.bytes());
    BmpBuilder thirtyTwo;
    // A 124-byte header is the BMP V5 header.
    thirtyTwo.headerSize = 124;
    thirtyTwo.bitsPerPixel = 32;
    thirtyTwo.pixelData = bytes({1, 2, 3, 4});
    write("BMPDecoder", "32bit-v5.bmp", thirtyTwo.bytes());

    // Cursors.
    write("CursorParser", "still.cur", CursorBuilder::stillCursor(checker({32, 32}), {3, 4}));
    CursorBuilder::Dib dib;
    dib.width = 16;
    dib.height = 32;
    dib.bitsPerPixel = 4;
    dib.colorsUsed = 3;
    dib.palette = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0)};
    // 16 rows of 4-bit colour at 8 bytes each (128 bytes, indices 1 and 2), then 16 rows of 1-bit
    // mask padded to 4 bytes (64 bytes). The height is 32 because an icon DIB holds the colour and
    // mask halves stacked.
    dib.pixels = QByteArray(16 * 8, char(0x12)) + QByteArray(16 * 4, char(0xF0));
    CursorBuilder::Entry four{16, 16, {1, 1}, dib.bytes(), {}, {}};
    CursorBuilder::Entry png{24, 24, {2, 2}, CursorBuilder::png(checker({24, 24})), {}, {}};
    // In an ICO directory, type 1 marks an icon and type 2 a cursor.
    write("CursorParser", "two-entries.ico", CursorBuilder::directory(1, {four, png}));
    const QByteArray icon = CursorBuilder::chunk("icon", CursorBuilder::directory(2, {four}));
    // The INFO chunk holds 3 bytes of data; the rate list includes a zero, and the sequence lists
    // frames 0, 1, 0 from the two-frame list.
    write("CursorParser", "animated.ani",
          CursorBuilder::riff(CursorBuilder::chunk("INFO", "odd") + CursorBuilder::anih(3, 6)
                              + CursorBuilder::values("rate", {6, 0, 12})
                              + CursorBuilder::values("seq ", {0, 1, 0})
                              + CursorBuilder::list("fram", icon + icon)));

    // Text files.
    write("SkinText", "pledit.txt", SkinFactory::cleanPlEditText() + "Normal=0f0\n[Window]\nx='y\"\n");
    write("SkinText", "viscolor.txt", SkinFactory::visColorText(24) + "1234\n12;34;56\n");
    // CRLF and LF endings, a NumPoints list with a non-number, points split by commas, spaces and
    // tabs, exponent, fractional, negative and letter tokens, and a trailing section with no keys.
    write("SkinText", "region.txt",
          "[Normal]\r\nNumPoints=4,2,x,3\r\nPointList=0,0 275,0\t275,116 0,116 1e3 5 7.5 -2 a,1,2,3,4,5\r\n"
          "[WindowShade]\nNumPoints=4\nPointList=0,0,275,0,275,14,0,14\n[EqualizerWS]\n");
}
