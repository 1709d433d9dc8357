/*
 * Allocates a transparent premultiplied ARGB image of the given size and runs the caller's drawing
 * on a painter with antialiasing off. A failed allocation or a failed painter start gives a null
 * image, and the callback is then never run.
 */
#include "SkinKit/OffscreenDrawing.h"

#include <QPainter>

namespace SkinKit {

QImage drawOffscreen(QSize size, const std::function<void(QPainter&)>& draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    image.fill(Qt::transparent);
    QPainter painter;
    if (!painter.begin(&image))
        return QImage();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    draw(painter);
    painter.end();
    return image;
}

} // namespace SkinKit
