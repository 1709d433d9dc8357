// A skin thumbnail ready to be drawn: where it goes (the fit) and the main window rendered once at
// the fit's render scale. The caller makes a canvas of contextSize() and lets draw() paint it.
#pragma once

#include "SkinKit/Pages/ThumbnailFit.h"

#include <QImage>
#include <QSizeF>

class QPainter;

namespace QuickLook {

class ThumbnailReply {
public:
    ThumbnailReply(SkinKit::ThumbnailFit::Result fit, QImage image);

    // The drawing area, in points.
    QSizeF contextSize() const { return fit_.contextSize; }
    const SkinKit::ThumbnailFit::Result& fit() const { return fit_; }
    // Null when the renderer could not make its canvas.
    const QImage& image() const { return image_; }

    // Paints the image into the fit's image rectangle, scaled to it: interpolated only when the
    // fit is smooth, otherwise a straight copy at one image pixel per device pixel. Nothing outside
    // the rectangle is painted. The painter's state is restored.
    void draw(QPainter& painter) const;

    // A transparent image of contextSize() (whole pixels, rounded up) with draw() into it, as a
    // host at one device pixel per point makes it; null when the image cannot be made or the
    // render failed.
    QImage drawnImage() const;

private:
    SkinKit::ThumbnailFit::Result fit_;
    QImage image_;
};

} // namespace QuickLook
