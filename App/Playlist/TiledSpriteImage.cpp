/*
 * Fills a skin rectangle by repeating one sprite from its top-left corner. The static draw() does
 * the tiling and can be called on any painter, while paintEvent() calls it with this widget's own
 * name and skin rect. setName() repaints only when the name really changes.
 */
#include "Playlist/TiledSpriteImage.h"

#include "SkinKit/Rendering/SpriteDrawer.h"

#include <QPainter>

namespace Tavlen {

TiledSpriteImage::TiledSpriteImage(const SkinKit::Skin& skin, const QString& name, QRectF rect, double scale,
                                   QWidget* parent)
    : SkinWidget(skin, rect, scale, parent), name_(name)
{
    // Presses fall through to whatever lies beneath, since this widget is decoration only.
    setTransparentForPointer();
}

void TiledSpriteImage::setName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    update();
}

void TiledSpriteImage::draw(QPainter& painter, const SkinKit::Skin& skin, const QString& name, const QRectF& rect)
{
    const std::optional<SkinKit::SpriteDrawer::Source> source = SkinKit::SpriteDrawer(painter, skin).source(name);
    // A missing sprite or an empty sprite or target draws nothing. An empty sprite matters most,
    // because a zero step would make the loops below never end.
    if (!source || source->rect.isEmpty() || rect.isEmpty())
        return;
    painter.save();
    // Intersecting with the caller's clip cuts the last copies at the right and bottom edges;
    // save/restore keeps that clip from leaking to the caller.
    painter.setClipRect(rect, Qt::IntersectClip);
    const qreal stepX = source->rect.width();
    const qreal stepY = source->rect.height();
    // For example, a 30-wide rect starting at x = 0 with a 25-wide sprite gets copies at x = 0 and
    // x = 25, and the second is clipped to 5 pixels.
    for (qreal y = rect.top(); y < rect.bottom(); y += stepY) {
        for (qreal x = rect.left(); x < rect.right(); x += stepX)
            painter.drawImage(QPointF(x, y), *source->sheet, source->rect);
    }
    painter.restore();
}

void TiledSpriteImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    preparePainter(painter);
    draw(painter, skin(), name_, skinRect());
}

} // namespace Tavlen
