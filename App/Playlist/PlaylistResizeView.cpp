// The playlist resize grip: the steps from the press's steps and the pointer's travel since.
#include "Playlist/PlaylistResizeView.h"

#include "PlayerModel/PlaylistModel.h"

#include <QMouseEvent>

namespace Tavlen {

PlaylistResizeView::PlaylistResizeView(PlaylistModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
}

void PlaylistResizeView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    model_.setOpenMenu(std::nullopt);
    isResizing_ = true;
    startMouse_ = event->globalPosition();
    startSteps_ = model_.steps();
}

void PlaylistResizeView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!isResizing_)
        return;
    const QPointF p = event->globalPosition();
    // Qt's global y grows downwards, so dragging down makes the window taller.
    const double dx = (p.x() - startMouse_.x()) / scale_;
    const double dy = widthOnly_ ? 0 : (p.y() - startMouse_.y()) / scale_;
    model_.setSteps(SkinKit::PlaylistLayout::stepsDraggedBy(startSteps_, QSizeF(dx, dy)));
}

void PlaylistResizeView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        isResizing_ = false;
}

} // namespace Tavlen
