// Serving artwork references: the two prefixes, the path check, the size cap, and scaling with
// generated images (a 300 × 200 PNG, a JPEG with EXIF orientation 6, a PNG of 9,000 × 1, bytes
// that are no image).
#include "FolderBackendKit/FolderArtwork.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "TestSupport/TemporaryFolder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace FolderBackendKit;
using MusicBackendKit::ArtworkRef;
using MusicBackendKit::MusicBackendError;

namespace {

// Encodes in memory, so a test can compare served bytes with exactly what it wrote.
QByteArray artworkEncoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage artworkDecoded(const QByteArray& bytes, QByteArray* format = nullptr)
{
    // QBuffer needs a non-const QByteArray, hence the copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // With auto-transform the EXIF orientation is applied, so a rotated JPEG decodes with its
    // width and height swapped.
    reader.setAutoTransform(true);
    if (format)
        *format = reader.format();
    return reader.read();
}

// A JPEG whose EXIF block says "rotate 90° clockwise to show" (orientation 6).
QByteArray artworkRotatedJpeg(const QImage& image)
{
    const QByteArray plain = artworkEncoded(image, "JPEG");
    static const char exif[] = "\xFF\xE1\x00\x22" "Exif\x00\x00" "MM\x00\x2A\x00\x00\x00\x08" "\x00\x01"
                               "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00" "\x00\x00\x00\x00";
    // The block goes right after the JPEG's first two bytes, so it becomes the first segment.
    // sizeof minus one drops the literal's closing NUL, and the length form of QByteArray keeps
    // the embedded zero bytes.
    return plain.left(2) + QByteArray(exif, sizeof exif - 1) + plain.mid(2);
}

class FolderArtworkServingTest : public testing::Test {
protected:
    // Refs resolve below the Music subfolder, so a file written beside it is outside the root.
    QString root() const { return folder.filePath(QStringLiteral("Music")); }
    QByteArray serve(const QString& ref, qint64 maxPixels) { return FolderArtwork::data(ArtworkRef(ref), root(), maxPixels); }
    void expectMissing(const QString& ref)
    {
        SCOPED_TRACE(ref.toStdString());
        // Serving at all counts as a failure; only a backend error with this text passes, and any
        // other exception leaves the test.
        try {
            serve(ref, 100);
            ADD_FAILURE() << "served";
        } catch (const MusicBackendError& error) {
            EXPECT_EQ(error.kind(), MusicBackendError::Kind::backend);
            EXPECT_EQ(error.description(), QStringLiteral("The album art is missing."));
        }
    }

    TestSupport::TemporaryFolder folder;
};

TEST_F(FolderArtworkServingTest, ScalesOnlyWhatIsLargerThanTheBound)
{
    QImage wide(300, 200, QImage::Format_RGB32);
    wide.fill(Qt::red);
    const QByteArray png = artworkEncoded(wide, "PNG");
    folder.write(QStringLiteral("Music/A/Album/cover.png"), png);
    // With a bound of 0, or a bound equal to the larger side (300), the stored bytes come back
    // unchanged.
    EXPECT_EQ(serve(QStringLiteral("file:A/Album/cover.png"), 0), png);
    EXPECT_EQ(serve(QStringLiteral("file:A/Album/cover.png"), 300), png);
    QByteArray format;
    // A bound of 200 under a 300 × 200 image gives 200 wide and 200 × 200 / 300 = 133.3 tall, kept
    // as 133, re-encoded as JPEG.
    const QImage reduced = artworkDecoded(serve(QStringLiteral("file:A/Album/cover.png"), 200), &format);
    EXPECT_EQ(format, QByteArray("jpeg"));
    EXPECT_EQ(reduced.size(), QSize(200, 133));

    QImage landscape(400, 200, QImage::Format_RGB32);
    landscape.fill(Qt::blue);
    folder.write(QStringLiteral("Music/A/Album/folder.jpg"), artworkRotatedJpeg(landscape));
    // Stored as 400 × 200 but shown as 200 × 400 through orientation 6; fitting 100 gives 50 ×
    // 100, so the orientation is applied before scaling.
    EXPECT_EQ(artworkDecoded(serve(QStringLiteral("file:A/Album/folder.jpg"), 100)).size(), QSize(50, 100));

    QImage line(9000, 1, QImage::Format_RGB32);
    line.fill(Qt::green);
    const QByteArray huge = artworkEncoded(line, "PNG");
    folder.write(QStringLiteral("Music/A/Album/front.png"), huge);
    // Although 9,000 pixels wide exceeds the bound, the original bytes come back; at 100 wide it
    // would be 1/90 of a pixel tall.
    EXPECT_EQ(serve(QStringLiteral("file:A/Album/front.png"), 100), huge);

    folder.write(QStringLiteral("Music/A/Album/album.jpg"), "no image here");
    // Bytes that decode as no image are served as stored.
    EXPECT_EQ(serve(QStringLiteral("file:A/Album/album.jpg"), 100), QByteArray("no image here"));
}

TEST_F(FolderArtworkServingTest, RefusesEverythingElseAsMissing)
{
    folder.write(QStringLiteral("Music/x"), "x");
    folder.write(QStringLiteral("Music/a/b"), "x");
    folder.write(QStringLiteral("outside"), "x");
    folder.write(QStringLiteral("Music/A/song.mp3"), {});
    // A nested file serves, so "a/b" is accepted as a form and the refusals below come from each
    // ref's shape.
    EXPECT_EQ(serve(QStringLiteral("file:a/b"), 0), QByteArray("x"));
    // The refs cover an empty path, an absolute path, a doubled slash, a dot segment, an escape to
    // the parent, a trailing slash, the wrong prefix case, no prefix, an embedded ref to a file
    // with no picture, an embedded escape, a missing file, and a folder.
    for (const char* ref : {"file:", "file:/x", "file:a//b", "file:a/./b", "file:../outside", "file:a/", "FILE:x", "x",
                            "embedded:A/song.mp3", "embedded:../outside", "file:missing.jpg", "file:a"})
        expectMissing(QString::fromUtf8(ref));

    QFile big(folder.filePath(QStringLiteral("Music/cover.jpg")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the cap, so only the size check refuses it.
    ASSERT_TRUE(big.resize(FolderArtwork::maxFileBytes + 1)); // sparse: nothing is written
    big.close();
    expectMissing(QStringLiteral("file:cover.jpg"));
}

} // namespace
