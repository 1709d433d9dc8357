// How a skin's main window is placed in a thumbnail of a requested size so that its pixel art
// stays sharp: rendered at a whole number of device pixels per skin pixel and drawn without
// interpolation whenever one such pixel fits, otherwise rendered at scale 1 and reduced smoothly.
// The sizes come from the file manager, so every input is cleaned and the render scale is capped
// at the renderer's largest scale.
#pragma once

#include <QRectF>
#include <QSizeF>

namespace SkinKit {

class ThumbnailFit {
public:
    struct Result {
        int renderScale = 1;   // device pixels per skin pixel to render at, 1...16
        QSizeF contextSize;    // the thumbnail's drawing area, in points
        QRectF imageRect;      // where the rendered window goes inside it, in points
        bool smooth = false;   // the image is reduced: draw it with interpolation

        bool operator==(const Result&) const = default;
    };

    // maximumSize and minimumSize in points, scale in device pixels per point, window in skin
    // pixels. NaN, infinities, zero and negatives are cleaned (scale to 1, maximum sides to at
    // least 1, minimum sides to at least 0).
    static Result fit(QSizeF maximumSize, QSizeF minimumSize, double scale, QSizeF window);
};

} // namespace SkinKit
