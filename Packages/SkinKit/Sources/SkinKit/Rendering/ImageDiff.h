// Pixel comparison of a rendered image with a reference image, for the skin corpus tool's
// compare option. Both images are rasterised onto the grid of `ours` (the reference at its own
// size from the top-left corner, transparent where it does not reach) in premultiplied ARGB, and
// the stored colour bytes are compared. When a buffer cannot be allocated, compare gives all-zero
// counts and diffImage a null image.
#pragma once

#include <QList>
#include <QRect>
#include <QtGlobal>

class QImage;

namespace SkinKit {

class ImageDiff {
public:
    struct Result {
        qint64 compared = 0;                       // both pixels not fully transparent
        qint64 differing = 0;                      // compared pixels whose colour differs at all
        qint64 beyondTolerance = 0;                // ... by more than the tolerance in a channel
        qint64 skippedTransparent = 0;             // either pixel has alpha 0
        qint64 differingOutsideIgnored = 0;        // differing, outside every ignored rectangle
        qint64 beyondToleranceOutsideIgnored = 0;  // beyond tolerance, outside them

        bool operator==(const Result&) const = default;
    };

    // Counts over the width x height of `ours`. `ignoring` holds rectangles in pixels of `ours`;
    // a pixel is inside one when x <= px < x + width and y <= py < y + height.
    static Result compare(const QImage& ours, const QImage& reference, quint8 tolerance,
                          const QList<QRect>& ignoring);

    // `ours` with every differing pixel (no tolerance, nothing ignored) painted opaque magenta.
    static QImage diffImage(const QImage& ours, const QImage& reference);
};

} // namespace SkinKit
