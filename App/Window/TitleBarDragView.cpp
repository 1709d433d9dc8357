/*
 * Turns presses, moves, releases and double clicks on a masked strip into calls on a weakly held
 * TitleBarDragging delegate. A press records the global mouse point and the top-level window's
 * position; each move with a button down proposes that position plus the mouse's travel, and the
 * delegate decides where the window goes. The mask is rebuilt on every resize and every change of
 * exclusions.
 */
#include "Window/TitleBarDragView.h"

#include "Window/TitleBarDragging.h"

#include <QMouseEvent>
#include <QRegion>

namespace Tavlen {

TitleBarDragView::TitleBarDragView(QWidget* parent) : QWidget(parent)
{
    // The strip paints nothing, so the skin below stays visible through it.
    setAttribute(Qt::WA_NoSystemBackground);
    updateMask();
}

void TitleBarDragView::setDelegate(TitleBarDragging* delegate)
{
    delegate_ = delegate;
    // A delegate that is not a QObject leaves delegateObject_ null, and delegate() then returns
    // null, so no calls are made.
    delegateObject_ = dynamic_cast<QObject*>(delegate);
}

void TitleBarDragView::setExcludedRects(QList<QRectF> rects)
{
    excludedRects_ = std::move(rects);
    updateMask();
}

void TitleBarDragView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void TitleBarDragView::mousePressEvent(QMouseEvent* event)
{
    mouseStart_ = event->globalPosition().toPoint();
    // window() is the top-level window, so the origin is that of the whole skinned window and not
    // of the strip.
    startOrigin_ = window()->pos();
    if (TitleBarDragging* target = delegate())
        target->dragBegan();
    event->accept();
}

void TitleBarDragView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves without a button held (mouse tracking) are not drags.
    if (event->buttons() == Qt::NoButton)
        return;
    const QPoint proposed = startOrigin_ + (event->globalPosition().toPoint() - mouseStart_);
    if (TitleBarDragging* target = delegate())
        target->dragMoved(proposed);
    event->accept();
}

void TitleBarDragView::mouseReleaseEvent(QMouseEvent* event)
{
    if (TitleBarDragging* target = delegate())
        target->dragEnded();
    event->accept();
}

void TitleBarDragView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (TitleBarDragging* target = delegate())
        target->titleBarDoubleClicked();
    event->accept();
}

TitleBarDragging* TitleBarDragView::delegate() const
{
    return delegateObject_ ? delegate_ : nullptr;
}

void TitleBarDragView::updateMask()
{
    QRegion region(rect());
    for (const QRectF& excluded : excludedRects_)
        region -= QRegion(excluded.toAlignedRect());
    // An empty mask would mean "no mask"; a strip without pixels takes no presses at all.
    if (region.isEmpty())
        region = QRegion(-1, -1, 1, 1);
    setMask(region);
}

} // namespace Tavlen
