/*
 * Holds a fitted placement and the main-window image rendered for it. draw() is the only painting
 * path, and drawnImage() reuses it on a transparent canvas of the fit's context size.
 */
#include "Thumbnail/ThumbnailReply.h"

#include "Support/CheckedNumbers.h"

#include <QPainter>

#include <cmath>

namespace QuickLook {

namespace {

// Largest canvas side drawnImage() accepts.
constexpr int maxCanvasSide = 32767;

} // namespace

ThumbnailReply::ThumbnailReply(SkinKit::ThumbnailFit::Result fit, QImage image)
    : fit_(std::move(fit)), image_(std::move(image))
{
}

void ThumbnailReply::draw(QPainter& painter) const
{
    if (image_.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Without smoothing, Qt scales by nearest pixel, which keeps skin pixels as hard-edged blocks.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, fit_.smooth);
    painter.drawImage(fit_.imageRect, image_);
    painter.restore();
}

QImage ThumbnailReply::drawnImage() const
{
    if (image_.isNull())
        return {};
    // The context size comes from the caller; a side that is not a sane image side draws nothing.
    const auto side = [](double length) { return Support::exactInt<int>(std::ceil(length), 1, maxCanvasSide); };
    // A context width of 127.2 points becomes a 128-pixel canvas.
    const std::optional<int> width = side(fit_.contextSize.width());
    const std::optional<int> height = side(fit_.contextSize.height());
    if (!width || !height)
        return {};
    QImage canvas(*width, *height, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return {};
    // A new QImage's pixels are uninitialised, so clearing them keeps everything outside the image
    // rectangle transparent.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    draw(painter);
    return canvas;
}

} // namespace QuickLook
