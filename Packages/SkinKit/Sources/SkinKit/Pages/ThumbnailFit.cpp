#include "SkinKit/Pages/ThumbnailFit.h"

#include "SkinKit/Rendering/MainWindowRenderer.h"
#include "Support/CheckedNumbers.h"

#include <algorithm>
#include <cmath>

namespace SkinKit {

namespace {

double positiveOr(double value, double fallback)
{
    return std::isfinite(value) && value > 0 ? value : fallback;
}

double atLeastOne(double value)
{
    return std::isfinite(value) && value > 1 ? value : 1;
}

// Rounded half away from zero, at least 1; a value that is not a number counts as 1.
double roundedSide(double value)
{
    return std::max(std::isnan(value) ? 1.0 : std::round(value), 1.0);
}

} // namespace

ThumbnailFit::Result ThumbnailFit::fit(QSizeF maximumSize, QSizeF minimumSize, double scale,
                                       QSizeF window)
{
    const double s = positiveOr(scale, 1);
    const double maxWidth = atLeastOne(maximumSize.width());
    const double maxHeight = atLeastOne(maximumSize.height());
    const double minWidth = positiveOr(minimumSize.width(), 0);
    const double minHeight = positiveOr(minimumSize.height(), 0);

    const double widthRatio = maxWidth / window.width();
    const double heightRatio = maxHeight / window.height();
    const double r = heightRatio < widthRatio ? heightRatio : widthRatio;

    // The product is clamped before it becomes an integer: a huge requested size would otherwise
    // overflow, and the renderer refuses scales above its cap anyway.
    const int n = Support::checkedInt<int>(std::floor(s * r), 0, MainWindowRenderer::maxScale)
                      .value_or(0);

    Result result;
    QSizeF image;
    if (n >= 1) {
        result.renderScale = n;
        image = QSizeF(window.width() * n / s, window.height() * n / s);
        result.smooth = false;
    } else {
        result.renderScale = 1;
        image = QSizeF(roundedSide(window.width() * r), roundedSide(window.height() * r));
        result.smooth = true;
    }
    result.contextSize = QSizeF(std::max(image.width(), minWidth), std::max(image.height(), minHeight));
    result.imageRect = QRectF((result.contextSize.width() - image.width()) / 2,
                              (result.contextSize.height() - image.height()) / 2, image.width(),
                              image.height());
    return result;
}

} // namespace SkinKit
