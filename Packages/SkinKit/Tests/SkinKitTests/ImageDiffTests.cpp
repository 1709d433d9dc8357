/*
 * Checks ImageDiff::compare and ImageDiff::diffImage on small filled images. `compare` counts the
 * compared pixels over the area the two images share, and also counts how many differ at all, how
 * many differ by more than the tolerance, and both of these again outside the ignored rectangles.
 * Transparent pixels and reference-uncovered pixels are skipped and counted apart. A parameter
 * table drives the tolerance and ignore-rectangle cases around one changed pixel, and the single
 * tests cover mismatched sizes, transparency, alpha, empty input and other formats.
 */
#include "SkinKit/Rendering/ImageDiff.h"

#include <QImage>
#include <gtest/gtest.h>

using SkinKit::ImageDiff;

namespace {

QImage filled(int width, int height, QRgb color)
{
    // The format is premultiplied, and qRgb colours are opaque, so the stored bytes equal the
    // colour given.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// 20 x 10 opaque grey, and the same with one pixel at (10, 5) changed by `delta` in green.
struct Pair {
    // 20 x 10 gives the 200 compared pixels that `counts` assumes.
    QImage ours = filled(20, 10, qRgb(100, 100, 100));
    // A deep copy, so the later setPixel changes only the reference.
    QImage reference = ours.copy();

    explicit Pair(int delta) { reference.setPixel(10, 5, qRgb(100, 100 + delta, 100)); }
};

struct DiffCase {
    const char* id;
    int delta;
    quint8 tolerance;
    QList<QRect> ignoring;
    ImageDiff::Result expected;
};

// Lets gtest print a case by its id rather than by its raw bytes.
void PrintTo(const DiffCase& c, std::ostream* os)
{
    *os << c.id;
}

class ImageDiffCases : public testing::TestWithParam<DiffCase> {};

TEST_P(ImageDiffCases, CountsThePixels)
{
    const DiffCase& c = GetParam();
    const Pair pair(c.delta);
    EXPECT_EQ(ImageDiff::compare(pair.ours, pair.reference, c.tolerance, c.ignoring), c.expected);
}

// The compared count is fixed at 200 because every table case uses a full-size Pair with no
// transparent pixels.
ImageDiff::Result counts(qint64 differing, qint64 beyond, qint64 differingOutside,
                         qint64 beyondOutside)
{
    ImageDiff::Result result;
    result.compared = 200;
    result.differing = differing;
    result.beyondTolerance = beyond;
    result.differingOutsideIgnored = differingOutside;
    result.beyondToleranceOutsideIgnored = beyondOutside;
    return result;
}

INSTANTIATE_TEST_SUITE_P(
    ImageDiff, ImageDiffCases,
    testing::Values(DiffCase{"identical", 0, 0, {}, counts(0, 0, 0, 0)},
                    DiffCase{"beyondTolerance", 9, 8, {}, counts(1, 1, 1, 1)},
                    DiffCase{"equalToToleranceIsWithin", 8, 8, {}, counts(1, 0, 1, 0)},
                    DiffCase{"ignoredPixel", 9, 0, {QRect(10, 5, 1, 1)}, counts(1, 1, 0, 0)},
                    DiffCase{"rectangleEdgesAreOpen", 9, 0, {QRect(0, 0, 10, 5)},
                             counts(1, 1, 1, 1)},
                    DiffCase{"anyRectangleIgnores", 9, 0,
                             {QRect(0, 0, 1, 1), QRect(5, 0, 10, 10)}, counts(1, 1, 0, 0)},
                    DiffCase{"negativeSizeIsNormalised", 9, 0, {QRect(11, 6, -1, -1)},
                             counts(1, 1, 0, 0)}),
    [](const testing::TestParamInfo<DiffCase>& info) { return std::string(info.param.id); });

TEST(ImageDiff, UncoveredAreaOfASmallerReferenceIsSkipped)
{
    const QImage ours = filled(20, 10, qRgb(1, 2, 3));
    // Only the 15 x 10 overlap (150 pixels) is compared, and each of those differs because red 1
    // and 200 are far apart; the 50 pixels with no reference are counted as skipped.
    const QImage reference = filled(15, 10, qRgb(200, 2, 3));
    ImageDiff::Result expected;
    expected.compared = 150;
    expected.differing = expected.beyondTolerance = 150;
    expected.differingOutsideIgnored = expected.beyondToleranceOutsideIgnored = 150;
    expected.skippedTransparent = 50;
    EXPECT_EQ(ImageDiff::compare(ours, reference, 0, {}), expected);
}

TEST(ImageDiff, LargerReferenceIsCroppedToOurs)
{
    const QImage ours = filled(4, 4, qRgb(1, 2, 3));
    QImage reference = filled(8, 8, qRgb(1, 2, 3));
    // (6, 6) lies outside the 4 x 4 area of ours, so it is never compared and the 16 compared
    // pixels all match.
    reference.setPixel(6, 6, qRgb(250, 2, 3));
    EXPECT_EQ(ImageDiff::compare(ours, reference, 0, {}).differing, 0);
    EXPECT_EQ(ImageDiff::compare(ours, reference, 0, {}).compared, 16);
}

TEST(ImageDiff, TransparentPixelsOnEitherSideAreSkipped)
{
    QImage ours = filled(3, 1, qRgb(9, 9, 9));
    QImage reference = filled(3, 1, qRgb(9, 9, 9));
    // A pixel value of 0 is fully transparent. With one transparent pixel on each side, only the
    // middle pixel of three is compared.
    ours.setPixel(0, 0, 0);
    reference.setPixel(2, 0, 0);
    const ImageDiff::Result result = ImageDiff::compare(ours, reference, 0, {});
    EXPECT_EQ(result.compared, 1);
    EXPECT_EQ(result.skippedTransparent, 2);
}

TEST(ImageDiff, AlphaOnlyDifferenceWithEqualStoredBytesIsNotDiffering)
{
    // Premultiplied (40, 40, 40) at alpha 128 and at alpha 255: same colour bytes.
    const QImage ours = filled(2, 2, qRgba(40, 40, 40, 128));
    // The test expects the comparison to look at the colour bytes only, so equal bytes with
    // different alpha count as matching.
    const QImage reference = filled(2, 2, qRgba(40, 40, 40, 255));
    const ImageDiff::Result result = ImageDiff::compare(ours, reference, 0, {});
    EXPECT_EQ(result.compared, 4);
    EXPECT_EQ(result.differing, 0);
}

TEST(ImageDiff, EmptyImagesGiveNoCounts)
{
    // A null image, or one with zero width, yields a default Result with all counts at zero.
    EXPECT_EQ(ImageDiff::compare(QImage(), filled(3, 3, qRgb(1, 1, 1)), 0, {}), ImageDiff::Result());
    EXPECT_EQ(ImageDiff::compare(QImage(0, 5, QImage::Format_ARGB32), QImage(), 0, {}),
              ImageDiff::Result());
    EXPECT_TRUE(ImageDiff::diffImage(QImage(), QImage()).isNull());
}

TEST(ImageDiff, DiffImageIsMagentaExactlyAtDifferingPixels)
{
    const Pair pair(1);
    const QImage diff = ImageDiff::diffImage(pair.ours, pair.reference);
    ASSERT_EQ(diff.size(), QSize(20, 10));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            // A green delta of only 1 still marks the pixel magenta; all other pixels show ours
            // unchanged.
            const QRgb expected = (x == 10 && y == 5) ? qRgb(255, 0, 255) : qRgb(100, 100, 100);
            ASSERT_EQ(diff.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST(ImageDiff, ImagesOfOtherFormatsAreComparedAsPremultiplied)
{
    // RGB888 and RGB32 inputs are converted before comparing, so the same colour in two formats
    // gives no differences.
    const QImage ours = filled(2, 1, qRgb(10, 20, 30)).convertToFormat(QImage::Format_RGB888);
    const QImage reference = filled(2, 1, qRgb(10, 20, 30)).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(ImageDiff::compare(ours, reference, 0, {}).compared, 2);
    EXPECT_EQ(ImageDiff::compare(ours, reference, 0, {}).differing, 0);
}

} // namespace
