/*
 * Puts the skin outline on the view and its top-level window, and converts window pointer
 * positions into skin pixels for the cursor controller.
 */
#include "Window/SkinShapeView.h"

#include "Window/SkinCursorController.h"

#include <QBitmap>
#include <QImage>
#include <QRegion>

namespace Tavlen {

SkinShapeView::SkinShapeView(QWidget* parent) : QWidget(parent) {}

void SkinShapeView::apply(std::optional<QPainterPath> path, const QImage& mask)
{
    regionPath_ = std::move(path);
    if (regionPath_)
        regionPath_->setFillRule(Qt::WindingFill);
    QWidget* top = window();
    if (mask.isNull()) {
        clearMask();
        if (top != this)
            top->clearMask();
        return;
    }
    // createAlphaMask turns the image's opaque pixels into set bits; the same region goes on the
    // view and, when the view is not itself the top level, on its window.
    const QRegion region(QBitmap::fromImage(mask.createAlphaMask()));
    setMask(region);
    if (top != this)
        top->setMask(region);
}

void SkinShapeView::pointerMoved(QPointF position)
{
    if (cursorController_)
        cursorController_->pointerMoved(skinPoint(position));
}

void SkinShapeView::pointerEntered(QPointF position)
{
    if (!cursorController_)
        return;
    cursorController_->pointerMoved(skinPoint(position));
    // The refresh after the move forces the cursor to be set even when the region matches the one
    // already kept.
    cursorController_->refreshCursor();
}

void SkinShapeView::pointerExited()
{
    if (cursorController_)
        cursorController_->pointerExited();
}

QPointF SkinShapeView::skinPoint(QPointF position) const
{
    // Divides by the controller's scale, which apply keeps at 0.01 or above; at scale 2, the view
    // point (50, 20) becomes the skin point (25, 10).
    const double scale = cursorController_->scale();
    return {position.x() / scale, position.y() / scale};
}

} // namespace Tavlen
