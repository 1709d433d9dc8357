/*
 * Tracks one left-button drag with a single flag. The press sets the flag and reports the point,
 * and moves report only while it is set. Every way out (release, hide, window deactivation,
 * destruction) goes through endDrag, which clears the flag and emits dragEnded.
 */
#include "Equalizer/EQDragSurface.h"

#include <QMouseEvent>

namespace Tavlen {

EQDragSurface::EQDragSurface(const SkinKit::Skin& skin, QRectF skinRect, double scale, QWidget* parent)
    : SkinWidget(skin, skinRect, scale, parent)
{
}

EQDragSurface::~EQDragSurface()
{
    endDrag();
}

void EQDragSurface::mousePressEvent(QMouseEvent* event)
{
    // A press while a drag is running is ignored, so a second button never restarts the drag or
    // emits a second press point.
    if (event->button() != Qt::LeftButton || dragging_) {
        event->ignore();
        return;
    }
    dragging_ = true;
    Q_EMIT dragged(skinPoint(event->position()));
}

void EQDragSurface::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) {
        event->ignore();
        return;
    }
    Q_EMIT dragged(skinPoint(event->position()));
}

void EQDragSurface::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_) {
        event->ignore();
        return;
    }
    endDrag();
}

void EQDragSurface::hideEvent(QHideEvent* event)
{
    endDrag();
    SkinWidget::hideEvent(event);
}

bool EQDragSurface::event(QEvent* event)
{
    // Once the window loses activation, the release may never arrive here, so the drag ends now.
    if (isActivationEvent(event) && !isActiveWindow())
        endDrag();
    return SkinWidget::event(event);
}

void EQDragSurface::endDrag()
{
    // With this guard, dragEnded fires at most once per drag. For example, a hide after the
    // release emits nothing.
    if (!dragging_)
        return;
    dragging_ = false;
    Q_EMIT dragEnded();
}

} // namespace Tavlen
