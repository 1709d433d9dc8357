#include "Thumbnail/ThumbnailReply.h"

#include <QPainter>

#include <cmath>

namespace QuickLook {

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
    painter.setRenderHint(QPainter::SmoothPixmapTransform, fit_.smooth);
    painter.drawImage(fit_.imageRect, image_);
    painter.restore();
}

QImage ThumbnailReply::drawnImage() const
{
    if (image_.isNull())
        return {};
    QImage canvas(int(std::ceil(fit_.contextSize.width())),
                  int(std::ceil(fit_.contextSize.height())), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return {};
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    draw(painter);
    return canvas;
}

} // namespace QuickLook
