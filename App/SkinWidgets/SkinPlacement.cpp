/*
 * Mixin that ties a widget to a skin, a rectangle in window skin pixels and a scale. place turns
 * the rectangle into the widget's geometry relative to its parent's skin origin, and
 * preparePainter and skinPoint convert between widget and skin coordinates. setScale and setSkin
 * walk the widget's direct children, finding those that carry a placement through of, and each of
 * those repeats the walk for its own children.
 */
#include "SkinPlacement.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

namespace Tavlen {

SkinPlacement::SkinPlacement(QWidget& widget, SkinKit::Skin skin, QRectF skinRect, double scale)
    : widget_(widget), skin_(std::move(skin)), skinRect_(skinRect), scale_(scale)
{
    widget_.setFocusPolicy(Qt::NoFocus);
    // Geometry depends on the parent's placement, so the parent widget must already be set when
    // this runs.
    place();
}

SkinPlacement* SkinPlacement::of(QObject* object)
{
    // dynamic_cast works because the class has a virtual destructor; a null object or one without
    // a placement gives null.
    return dynamic_cast<SkinPlacement*>(object);
}

void SkinPlacement::setScale(double scale)
{
    scale_ = scale;
    place();
    // children() also holds non-widget objects; of filters them out.
    for (QObject* child : widget_.children()) {
        if (SkinPlacement* placement = of(child))
            placement->setScale(scale);
    }
    widget_.update();
}

void SkinPlacement::setSkinRect(const QRectF& rect)
{
    skinRect_ = rect;
    place();
    widget_.update();
}

void SkinPlacement::setSkin(const SkinKit::Skin& skin)
{
    skin_ = skin;
    skinChanged();
    for (QObject* child : widget_.children()) {
        if (SkinPlacement* placement = of(child))
            placement->setSkin(skin);
    }
    widget_.update();
}

QPointF SkinPlacement::skinPoint(QPointF widgetPosition) const
{
    // With scale 2 and skinRect at (14, 20), widget point (10, 6) maps to (5, 3) + (14, 20) = (19,
    // 23).
    return widgetPosition / scale_ + skinRect_.topLeft();
}

void SkinPlacement::preparePainter(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Scaling before translating makes the translation count in skin pixels, so sprites are drawn
    // at window skin coordinates.
    painter.scale(scale_, scale_);
    painter.translate(-skinRect_.topLeft());
}

void SkinPlacement::place()
{
    QPointF parentOrigin;
    // A parent without a placement, or none, leaves the origin at (0, 0).
    if (const SkinPlacement* parent = of(widget_.parentWidget()))
        parentOrigin = parent->skinRect().topLeft();
    const QRectF local = skinRect_.translated(-parentOrigin);
    // Rect (20, 30, 40, 10) inside a parent at (16, 24) with scale 2 becomes geometry (8, 12, 80,
    // 20).
    widget_.setGeometry(int(std::lround(local.x() * scale_)), int(std::lround(local.y() * scale_)),
                        int(std::lround(local.width() * scale_)),
                        int(std::lround(local.height() * scale_)));
}

} // namespace Tavlen
