/*
 * Brings both images to premultiplied ARGB on the grid of `ours` and walks them pixel by pixel.
 * compare counts skipped, compared, differing and beyond-tolerance pixels, and diffImage repaints
 * the differing ones magenta. Both share rasterise and one difference measure: the largest
 * absolute gap among the red, green and blue stored bytes, with alpha itself not compared. A pixel
 * where either side has alpha 0 is skipped in both.
 */
#include "SkinKit/Rendering/ImageDiff.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

namespace SkinKit {

namespace {

// Both rasters share one size and format, so the same row and column address the same pixel in
// each.
struct Rasters {
    QImage ours;
    QImage reference;
};

// Both images on the W x H grid of `ours`, premultiplied, or nothing when a buffer cannot be made.
std::optional<Rasters> rasterise(const QImage& ours, const QImage& reference)
{
    // A null or empty `ours` gives nothing, which compare turns into all-zero counts and diffImage
    // into a null image.
    if (ours.isNull() || ours.width() <= 0 || ours.height() <= 0)
        return std::nullopt;
    Rasters rasters;
    rasters.ours = ours.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The reference gets a fresh canvas the size of `ours`. Pixels it does not cover stay
    // transparent and are later skipped.
    rasters.reference = QImage(ours.size(), QImage::Format_ARGB32_Premultiplied);
    if (rasters.ours.isNull() || rasters.reference.isNull())
        return std::nullopt;
    rasters.reference.fill(Qt::transparent);
    if (!reference.isNull()) {
        QPainter painter;
        if (!painter.begin(&rasters.reference))
            return std::nullopt;
        // Source mode writes the reference's pixels as they are rather than composing them over
        // the transparent fill.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), reference);
        painter.end();
    }
    return rasters;
}

int largestChannelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

bool contains(const QRect& rect, int x, int y)
{
    // Edges in 64 bits, normalised, right and bottom open.
    const qint64 x0 = rect.x();
    const qint64 y0 = rect.y();
    // Adding the width in 64 bits keeps x + width from overflowing int. Taking min and max orders
    // the edges, so a rectangle with a negative width still covers its span.
    const qint64 x1 = x0 + rect.width();
    const qint64 y1 = y0 + rect.height();
    return std::min(x0, x1) <= x && x < std::max(x0, x1) && std::min(y0, y1) <= y
        && y < std::max(y0, y1);
}

bool isIgnored(const QList<QRect>& ignoring, int x, int y)
{
    return std::any_of(ignoring.begin(), ignoring.end(),
                       [&](const QRect& rect) { return contains(rect, x, y); });
}

} // namespace

ImageDiff::Result ImageDiff::compare(const QImage& ours, const QImage& reference,
                                     quint8 tolerance, const QList<QRect>& ignoring)
{
    const std::optional<Rasters> rasters = rasterise(ours, reference);
    if (!rasters)
        return {};

    Result result;
    const int width = rasters->ours.width();
    for (int y = 0; y < rasters->ours.height(); ++y) {
        const auto* ourRow = reinterpret_cast<const QRgb*>(rasters->ours.constScanLine(y));
        const auto* referenceRow =
            reinterpret_cast<const QRgb*>(rasters->reference.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb a = ourRow[x];
            const QRgb b = referenceRow[x];
            if (qAlpha(a) == 0 || qAlpha(b) == 0) {
                ++result.skippedTransparent;
                continue;
            }
            ++result.compared;
            const int difference = largestChannelDifference(a, b);
            if (difference == 0)
                continue;
            // Example: channel gaps of 3, 7 and 0 give 7. With tolerance 5 the pixel counts as
            // differing and beyond tolerance; with tolerance 7 it counts only as differing.
            const bool beyond = difference > tolerance;
            ++result.differing;
            if (beyond)
                ++result.beyondTolerance;
            // Ignored rectangles only filter the two OutsideIgnored counts; the totals above
            // include every compared pixel.
            if (!isIgnored(ignoring, x, y)) {
                ++result.differingOutsideIgnored;
                if (beyond)
                    ++result.beyondToleranceOutsideIgnored;
            }
        }
    }
    return result;
}

QImage ImageDiff::diffImage(const QImage& ours, const QImage& reference)
{
    std::optional<Rasters> rasters = rasterise(ours, reference);
    if (!rasters)
        return {};

    // The converted copy of `ours` is reused as the output, so only the flagged pixels change.
    QImage& out = rasters->ours;
    const int width = out.width();
    for (int y = 0; y < out.height(); ++y) {
        auto* ourRow = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* referenceRow =
            reinterpret_cast<const QRgb*>(rasters->reference.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb a = ourRow[x];
            const QRgb b = referenceRow[x];
            // Unlike compare, no tolerance and no ignored rectangles apply here: any channel gap
            // of 1 or more paints the pixel.
            if (qAlpha(a) != 0 && qAlpha(b) != 0 && largestChannelDifference(a, b) != 0)
                ourRow[x] = qRgba(255, 0, 255, 255);
        }
    }
    return std::move(out);
}

} // namespace SkinKit
