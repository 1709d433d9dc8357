/*
 * Tests the PNG encoder and reader. data returns encoded bytes, or nothing for a null image. write
 * encodes to a path and throws on failure, leaving an existing file as it was. read loads any
 * format an image plugin reads and gives a null image for a missing or unreadable file. The fast
 * compression mode is checked by decoding its output with Qt and comparing every pixel after
 * converting both images to ARGB32.
 */
#include "SkinKit/Rendering/PNGWriter.h"

#include "Support/AtomicFile.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

using SkinKit::PNGWriter;

namespace {

// A single opaque colour, so any pixel can be checked against qRgb(10, 200, 30) after a round
// trip.
QImage opaqueImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(10, 200, 30));
    return image;
}

// Pixels that do not compress: the encoded stream outgrows any first guess of its size.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // A fixed seed makes the pixels the same on every run; the top 24 bits of the state
            // become the colour and alpha is forced opaque.
            state = state * 1664525u + 1013904223u;
            row[x] = 0xff000000u | (state >> 8);
        }
    }
    return image;
}

} // namespace

TEST(PNGWriter, DataOfAnImageStartsWithThePngSignature)
{
    const std::optional<QByteArray> bytes = PNGWriter::data(opaqueImage(1, 1));
    ASSERT_TRUE(bytes.has_value());
    // The length is passed explicitly so that all eight signature bytes are compared.
    const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    EXPECT_TRUE(bytes->startsWith(signature));
}

TEST(PNGWriter, DataOfANullImageIsNothing)
{
    EXPECT_FALSE(PNGWriter::data(QImage()).has_value());
}

TEST(PNGWriter, WriteOfANullImageThrowsAndLeavesTheOldFile)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.write("thumb.png", "old bytes");
    // The encoding failure must surface as WriteError before the existing file is replaced, which
    // the final read confirms.
    try {
        PNGWriter::write(QImage(), path);
        FAIL() << "expected WriteError";
    } catch (const PNGWriter::WriteError& error) {
        EXPECT_EQ(error.kind, PNGWriter::WriteError::Kind::encodingFailed);
        EXPECT_EQ(error.description(), "could not encode PNG");
    }
    EXPECT_EQ(folder.read("thumb.png"), QByteArray("old bytes"));
}

TEST(PNGWriter, WrittenFileReadsBackAtTheSameSize)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("main.png");
    PNGWriter::write(opaqueImage(7, 3), path);
    const QImage image = PNGWriter::read(path);
    EXPECT_EQ(image.size(), QSize(7, 3));
    EXPECT_EQ(image.pixel(6, 2), qRgb(10, 200, 30));
}

TEST(PNGWriter, WriteIntoAMissingFolderThrowsTheFileSystemError)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("missing/main.png");
    // The failure comes from the atomic file layer, not as a PNG error, and no parent folder is
    // created.
    EXPECT_THROW(PNGWriter::write(opaqueImage(2, 2), path), Support::AtomicFileError);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("missing")));
}

TEST(PNGWriter, ReadOfAMissingOrNonImageFileIsNull)
{
    TestSupport::TemporaryFolder folder;
    EXPECT_TRUE(PNGWriter::read(folder.filePath("nothing.png")).isNull());
    EXPECT_TRUE(PNGWriter::read(folder.write("text.png", "not an image at all")).isNull());
}

TEST(PNGWriter, ReadsAnyFormatAnImagePluginReads)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("photo.jpg");
    // The file is written through QImageWriter as JPEG, so read is given data that is not PNG.
    QImageWriter writer(path, "jpeg");
    ASSERT_TRUE(writer.write(opaqueImage(9, 4)));
    EXPECT_EQ(PNGWriter::read(path).size(), QSize(9, 4));
}

// The preview's fast encoding keeps every pixel: opaque and translucent, rows that repeat the row
// above and rows that do not, and images of other formats.
TEST(PNGWriter, FastDataReadsBackPixelForPixel)
{
    // Each pixel's colour depends on its column and row, and only row 3 takes the given alpha;
    // alpha 0 in straight ARGB32 makes that row fully transparent.
    const auto pattern = [](QImage::Format format, int alpha) {
        QImage image(9, 7, format);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixelColor(x, y, QColor((x / 3) * 90, (y / 2) * 40, (x * y) % 256, y == 3 ? alpha : 255));
        return image;
    };
    const struct {
        const char* name;
        QImage image;
    } cases[] = {
        {"opaque premultiplied", pattern(QImage::Format_ARGB32_Premultiplied, 255)},
        {"translucent premultiplied", pattern(QImage::Format_ARGB32_Premultiplied, 77)},
        {"fully transparent row", pattern(QImage::Format_ARGB32, 0)},
        {"RGB32", pattern(QImage::Format_RGB32, 255)},
        {"RGB888", pattern(QImage::Format_RGB888, 255)},
        {"one pixel", opaqueImage(1, 1)},
        {"one flat colour", opaqueImage(300, 40)},
        {"noise, larger than the output's first buffer", noise(300, 200)},
    };
    // Both sides are converted to ARGB32 before comparing, so formats without alpha or with
    // premultiplied storage compare by colour.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QByteArray> bytes = PNGWriter::data(c.image, PNGWriter::Compression::fast);
        ASSERT_TRUE(bytes.has_value());
        const QImage read = QImage::fromData(*bytes, "PNG");
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read.size(), c.image.size());
        EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), c.image.convertToFormat(QImage::Format_ARGB32));
    }
    // The fast mode also gives nothing for a null image.
    EXPECT_FALSE(PNGWriter::data(QImage(), PNGWriter::Compression::fast).has_value());
}
