// One skin cursor: its frames (image and hot spot) and the steps that play them. A still cursor
// has one frame and one step of duration 0.
#pragma once

#include <QImage>
#include <QList>
#include <QPoint>

namespace SkinKit {

struct SkinCursor {
    struct Frame {
        // Format_ARGB32_Premultiplied.
        QImage image;
        // The click point in image pixels from the top-left corner, inside the image.
        QPoint hotSpot;

        // The image enlarged by pixel repetition (every pixel an f × f block, alpha unchanged);
        // null when the factor is outside 1…8 or the image cannot be allocated. The hot spot is
        // not scaled: callers multiply it by the same factor.
        QImage upscaled(int factor) const;
    };

    struct Step {
        // Index into frames.
        int frame = 0;
        double durationSeconds = 0;

        friend bool operator==(const Step&, const Step&) = default;
    };

    QList<Frame> frames;
    QList<Step> steps;

    bool isAnimated() const { return steps.size() > 1; }
    // The sum of the steps' durations, in step order; 0 without steps.
    double cycleDuration() const;
};

} // namespace SkinKit
