/*
 * Runs the installed tavlen-thumbnailer through the Exec line of tavlen.thumbnailer, as a file
 * manager would, or directly for command-line cases. A run writes a PNG at OUTPUT, fitted into a
 * SIZE-pixel square. Exit codes are 0 on success, 1 for a skin that cannot be shown, 2 for usage
 * errors or an OUTPUT naming the input, and 3 when OUTPUT cannot be written. Every failing case
 * checks that no output file appears and that an existing file, or the input, keeps its bytes.
 */
#include "InstalledPrograms.h"
#include "QuickLookFixtures.h"
#include "TestSupport/FifoWithoutWriter.h"
#include "TestSupport/TemporaryFolder.h"

#include "SkinKit/Rendering/PNGWriter.h"
#include "SkinKitTestSupport/SkinFactory.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using QuickLookFixtures::listing;
using SkinKitTestSupport::SkinFactory;

// The whole expected standard error for every malformed command line.
const QByteArray usageLine = "usage: tavlen-thumbnailer -s SIZE INPUT OUTPUT\n";

class ThumbnailerProgramTest : public testing::Test {
protected:
    TestSupport::TemporaryFolder inputs;
    TestSupport::TemporaryFolder outputs;
};

TEST_F(ThumbnailerProgramTest, WritesThePNGSizeTheFileManagerAskedFor)
{
    const SkinFactory skin = QuickLookFixtures::completeSkin();
    const QString input = skin.writeWsz(inputs.path(), "Skin.WSZ");
    struct Case {
        QString size;
        QSize image;
        int sharpScale;  // 0: reduced smoothly
    };
    // Sizes below 275 are reduced smoothly: 128 gives 128 x 54 and 256 gives 256 x 108. Larger
    // sizes use the whole-number scale that fits: 512 / 275 gives 1, and 1024 / 275 gives 3 (825 x
    // 348). For 100000 the scale stops at 16 (4400 x 1856) rather than growing with the size.
    const Case cases[] = {
        {"128", {128, 54}, 0},
        {"256", {256, 108}, 0},
        {"512", {275, 116}, 1},
        {"1024", {825, 348}, 3},
        {"100000", {4400, 1856}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.toStdString());
        const QString output = outputs.filePath(c.size + "/thumbnail.png");
        ASSERT_TRUE(QDir().mkpath(outputs.filePath(c.size)));

        const ProgramResult result = InstalledPrograms::thumbnail(c.size, input, output);

        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        EXPECT_TRUE(result.standardError.isEmpty()) << result.standardError.toStdString();
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file must start with the 8-byte PNG signature.
        EXPECT_TRUE(file.read(8).startsWith("\x89PNG\r\n\x1a\n"));
        const QImage image = SkinKit::PNGWriter::read(output);
        EXPECT_EQ(image.size(), c.image);
        // Only the thumbnail is in its folder, so no temporary file of the write remains.
        EXPECT_EQ(listing(outputs.filePath(c.size)), QStringList{"thumbnail.png"});
        if (c.sharpScale > 0) {
            // The reference render is premultiplied ARGB32, so the decoded image is converted
            // before the exact comparison.
            EXPECT_TRUE(image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                        == QuickLookFixtures::idleRender(skin, c.sharpScale));
        }
    }
}

TEST_F(ThumbnailerProgramTest, SmallSizeReducesTheSkinSmoothly)
{
    const QString input = QuickLookFixtures::stripedSkin().writeWsz(inputs.path());
    const QString output = outputs.filePath("striped.png");

    const ProgramResult result = InstalledPrograms::thumbnail("128", input, output);

    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    // At 128 pixels, the greys show that the striped window was interpolated rather than sampled.
    EXPECT_GT(QuickLookFixtures::greyPixelCount(SkinKit::PNGWriter::read(output)), 500);
}

TEST_F(ThumbnailerProgramTest, RegionCutSkinGivesAnOpaqueThumbnail)
{
    const QString input = QuickLookFixtures::regionCutSkin().writeWsz(inputs.path());
    const QString output = outputs.filePath("cut.png");

    // 512 gives a sharp scale 1 render, and the region must not make any pixel transparent.
    ASSERT_EQ(InstalledPrograms::thumbnail("512", input, output).exitCode, 0);

    const QImage image = SkinKit::PNGWriter::read(output);
    ASSERT_EQ(image.size(), QSize(275, 116));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(qAlpha(image.pixel(x, y)), 255) << x << ", " << y;
}

TEST_F(ThumbnailerProgramTest, UnreadableSkinExitsOneAndWritesNothing)
{
    struct Case {
        QString name;
        QByteArray bytes;
        QByteArray message;
        bool exact;
    };
    // The reason for a broken ZIP varies, so only its prefix is compared; the other two messages
    // are exact.
    const Case cases[] = {
        {"broken.wsz", "this is a text file\n", "tavlen-thumbnailer: Unreadable archive: ", false},
        {"modern.wsz", QuickLookFixtures::modernSkinZip(),
         "tavlen-thumbnailer: Modern (Winamp 3/5) skin; not supported\n", true},
        {"empty.wsz", QuickLookFixtures::bitmaplessZip(),
         "tavlen-thumbnailer: No classic skin bitmaps found\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString input = inputs.write(c.name, c.bytes);
        const QStringList inputListing = listing(inputs.path());

        // Once into an empty folder, once over an existing thumbnail.
        const QString fresh = outputs.filePath(c.name + ".fresh/out.png");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(fresh).absolutePath()));
        const QString existing = outputs.write(c.name + ".existing/out.png", "old thumbnail");
        // Each skin is run once against an empty folder and once over an old thumbnail, and both
        // runs must exit 1.
        for (const QString& output : {fresh, existing}) {
            const ProgramResult result = InstalledPrograms::thumbnail("256", input, output);
            EXPECT_EQ(result.exitCode, 1);
            if (c.exact)
                EXPECT_EQ(result.standardError, c.message);
            else
                EXPECT_TRUE(result.standardError.startsWith(c.message))
                    << result.standardError.toStdString();
        }
        // The failed runs create nothing in the fresh folder and leave the old thumbnail's bytes
        // as they were.
        EXPECT_TRUE(listing(QFileInfo(fresh).absolutePath()).isEmpty());
        EXPECT_EQ(listing(QFileInfo(existing).absolutePath()), QStringList{"out.png"});
        EXPECT_EQ(outputs.read(c.name + ".existing/out.png"), "old thumbnail");
        EXPECT_EQ(inputs.read(c.name), c.bytes);
        EXPECT_EQ(listing(inputs.path()), inputListing);
    }
}

// A FIFO named like a skin, which no process writes to, is refused at once instead of waiting.
TEST_F(ThumbnailerProgramTest, AFifoNamedLikeASkinIsRefusedAtOnce)
{
    const TestSupport::FifoWithoutWriter fifo(inputs.filePath("stuck.wsz"));
    const QString output = outputs.filePath("out.png");

    const ProgramResult result = InstalledPrograms::thumbnail("256", fifo.path(), output);

    EXPECT_EQ(result.exitCode, 1);
    // The FIFO is refused as not a regular file without blocking on an open, and nothing is
    // written.
    EXPECT_EQ(result.standardError, "tavlen-thumbnailer: Unreadable archive: Not a regular file\n");
    EXPECT_TRUE(listing(outputs.path()).isEmpty());
}

TEST_F(ThumbnailerProgramTest, MalformedCommandLinesAreUsageErrors)
{
    const QString in = SkinFactory().writeWsz(inputs.path());
    const QString out = outputs.filePath("out.png");
    // Missing or extra operands, options out of order, -S and --size, zero, negative, trailing
    // junk, empty, space- or plus-prefixed sizes, one past the 64-bit maximum, empty INPUT or
    // OUTPUT, and Qt's own -platform option are all usage errors.
    const QList<QStringList> cases = {
        {},
        {"-s", "128", in},
        {"-s", "128", in, out, "extra"},
        {"128", "-s", in, out},
        {in, "-s", "128", out},
        {"-S", "128", in, out},
        {"--size", "128", in, out},
        {"-s", "0", in, out},
        {"-s", "-5", in, out},
        {"-s", "12x", in, out},
        {"-s", "", in, out},
        {"-s", " 12", in, out},
        {"-s", "+12", in, out},
        {"-s", "18446744073709551616", in, out},
        {"-s", "128", "", out},
        {"-s", "128", in, ""},
        {"-platform", "xcb", in, out},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ProgramResult result = InstalledPrograms::run("tavlen-thumbnailer", arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.standardError, usageLine);
        EXPECT_TRUE(listing(outputs.path()).isEmpty());
    }
}

TEST_F(ThumbnailerProgramTest, LargestSizeOf64BitsIsAccepted)
{
    const QString input = SkinFactory().writeWsz(inputs.path());
    // 2^64 - 1, the largest 64-bit size, is accepted, while one more is a usage error above.
    const ProgramResult result = InstalledPrograms::run(
        "tavlen-thumbnailer", {"-s", "18446744073709551615", input, outputs.filePath("out.png")});
    EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
}

TEST_F(ThumbnailerProgramTest, OutputNamingTheInputIsRefusedAndTheInputKept)
{
    const QString input = SkinFactory().writeWsz(inputs.path());
    const QByteArray bytes = inputs.read("skin.wsz");
    ASSERT_TRUE(QFile::link(input, inputs.filePath("link.wsz")));

    // The same file named directly, through a symbolic link and through a path with /./; each is
    // refused with exit 2 and the input's bytes are kept.
    for (const QString& output : {input, inputs.filePath("link.wsz"),
                                  inputs.path() + "/./skin.wsz"}) {
        SCOPED_TRACE(output.toStdString());
        const ProgramResult result = InstalledPrograms::thumbnail("256", input, output);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.standardError, "tavlen-thumbnailer: OUTPUT is the input file\n");
        EXPECT_EQ(inputs.read("skin.wsz"), bytes);
    }
    EXPECT_EQ(listing(inputs.path()), (QStringList{"link.wsz", "skin.wsz"}));
}

TEST_F(ThumbnailerProgramTest, UnwritableOutputExitsThreeAndLeavesNothing)
{
    const QString input = SkinFactory().writeWsz(inputs.path());
    outputs.write("file", "a regular file");
    // A missing parent folder and a parent that is a regular file; both give exit 3 with a message
    // naming OUTPUT, and no file is created.
    const QString cases[] = {
        outputs.filePath("missing/out.png"),
        outputs.filePath("file/out.png"),
    };
    for (const QString& output : cases) {
        SCOPED_TRACE(output.toStdString());
        const ProgramResult result = InstalledPrograms::thumbnail("256", input, output);
        EXPECT_EQ(result.exitCode, 3);
        const QByteArray start = "tavlen-thumbnailer: " + output.toUtf8() + ": ";
        EXPECT_TRUE(result.standardError.startsWith(start))
            << result.standardError.toStdString();
        EXPECT_EQ(listing(outputs.path()), QStringList{"file"});
        EXPECT_EQ(outputs.read("file"), "a regular file");
    }
}

} // namespace
