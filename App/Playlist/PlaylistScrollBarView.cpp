/*
 * Paints the playlist scroll handle and turns left-button presses and moves on the track into
 * scroll positions. A press sets pressed_, and each press or move then goes through dragTo, which
 * fixes the grab offset on the first event of a drag and marks the model as dragging. endDrag
 * clears both, on release or on destruction. The model is held through a QPointer, so once it is
 * gone dragTo returns early and endDrag skips the model.
 */
#include "Playlist/PlaylistScrollBarView.h"

#include "PlayerModel/PlaylistModel.h"

#include "SkinKit/Layout/PlaylistLayout.h"
#include "SkinKit/Rendering/SpriteDrawer.h"

#include <QMouseEvent>
#include <QPainter>

namespace Tavlen {

using SkinKit::PlaylistLayout;

PlaylistScrollBarView::PlaylistScrollBarView(const SkinKit::Skin& skin, PlaylistModel& model, double scale,
                                             QWidget* parent)
    : SkinWidget(skin, PlaylistLayout(model.steps()).scrollTrack(), scale, parent), model_(&model)
{
    // Each of these signals only repaints, because paintEvent reads the handle's place fresh from
    // the model.
    const auto repaint = [this] { update(); };
    connect(&model, &PlaylistModel::isDraggingScrollChanged, this, repaint);
    connect(&model, &PlaylistModel::scrollPositionChanged, this, repaint);
    connect(&model, &PlaylistModel::tracksChanged, this, repaint);
    // A steps change resizes the track, so the widget's skin rect has to follow; the handle is
    // placed at paint time.
    connect(&model, &PlaylistModel::stepsChanged, this,
            [this] { setSkinRect(PlaylistLayout(model_->steps()).scrollTrack()); });
}

PlaylistScrollBarView::~PlaylistScrollBarView()
{
    // Ending a drag here clears the model's dragging flag, which would otherwise stay set after
    // the view goes mid-drag.
    if (pressed_)
        endDrag();
}

void PlaylistScrollBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    preparePainter(painter);
    const PlaylistLayout layout(model_->steps());
    const QString name = model_->isDraggingScroll() ? QStringLiteral("PLAYLIST_SCROLL_HANDLE_SELECTED")
                                                    : QStringLiteral("PLAYLIST_SCROLL_HANDLE");
    SkinKit::SpriteDrawer(painter, skin())
        .draw(name, QPointF(skinRect().left(), layout.scrollHandleY(model_->handleValue())));
}

void PlaylistScrollBarView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = true;
    // The pointer's y is made relative to the track's top, in skin pixels.
    dragTo(skinPoint(event->position()).y() - skinRect().top());
}

void PlaylistScrollBarView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves with no press (hover) are left to the window.
    if (!pressed_) {
        event->ignore();
        return;
    }
    dragTo(skinPoint(event->position()).y() - skinRect().top());
}

void PlaylistScrollBarView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) {
        event->ignore();
        return;
    }
    endDrag();
}

void PlaylistScrollBarView::dragTo(qreal trackY)
{
    // With nothing to scroll, no grab offset is taken and the model is not marked as dragging.
    if (!model_ || model_->allTracksAreVisible())
        return;
    const PlaylistLayout layout(model_->steps());
    const qreal top = skinRect().top();
    if (!grabOffset_) {
        const qreal handleTop = layout.scrollHandleY(model_->handleValue()) - top;
        const bool onHandle = handleTop <= trackY && trackY < handleTop + PlaylistLayout::scrollHandleHeight;
        // On the handle the offset keeps the grabbed point under the pointer: with the handle top
        // at 30 and the pointer at 35, the offset is 5. Off the handle, half the handle's height
        // centres the handle on the pointer.
        grabOffset_ = onHandle ? trackY - handleTop : PlaylistLayout::scrollHandleHeight / 2;
        model_->setDraggingScroll(true);
    }
    // scrollValueForPointerY takes a y in the window's skin space, so the track top is added back.
    const double position = layout.scrollValueForPointerY(trackY + top, *grabOffset_) * 100;
    if (position != model_->scrollPosition())
        model_->setScrollPosition(position);
}

void PlaylistScrollBarView::endDrag()
{
    pressed_ = false;
    // Cleared so that the next press measures a new offset.
    grabOffset_.reset();
    if (model_)
        model_->setDraggingScroll(false);
}

} // namespace Tavlen
