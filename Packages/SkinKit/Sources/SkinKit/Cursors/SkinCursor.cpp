/*
 * Enlarges a cursor frame by whole-pixel repetition and sums the durations of a cursor's steps.
 */
#include "SkinKit/Cursors/SkinCursor.h"

namespace SkinKit {

QImage SkinCursor::Frame::upscaled(int factor) const
{
    if (factor < 1 || factor > 8 || image.isNull())
        return QImage();
    // Converting first lets every scan line be read as QRgb, whatever format the frame holds.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(source.width() * factor, source.height() * factor,
                  QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        // Each source row is written factor times: with factor 3, row 2 fills output rows 6 to 8,
        // and each pixel fills three adjacent cells.
        for (int repeat = 0; repeat < factor; ++repeat) {
            auto* out = reinterpret_cast<QRgb*>(result.scanLine(y * factor + repeat));
            for (int x = 0; x < source.width(); ++x)
                std::fill_n(out + x * factor, factor, in[x]);
        }
    }
    return result;
}

double SkinCursor::cycleDuration() const
{
    double total = 0;
    for (const Step& step : steps)
        total += step.durationSeconds;
    return total;
}

} // namespace SkinKit
