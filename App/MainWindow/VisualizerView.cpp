/*
 * Paints a VisualizerModel's image in a skin rectangle and changes the model's mode on a left
 * click. It holds the model through a QPointer, so a model that is destroyed or was never given
 * leaves the view blank.
 */
#include "VisualizerView.h"

#include "Visualizer/VisualizerModel.h"

#include <QMouseEvent>
#include <QPainter>

namespace Tavlen {

VisualizerView::VisualizerView(const SkinKit::Skin& skin, VisualizerModel* model, QRectF skinRect,
                               double scale, QWidget* parent)
    : SkinWidget(skin, skinRect, scale, parent), model_(model)
{
    if (model_) {
        // qOverload picks the no-argument update() slot. A change of point scale also repaints,
        // because it alters the drawn size.
        connect(model_, &VisualizerModel::imageChanged, this, qOverload<>(&QWidget::update));
        connect(model_, &VisualizerModel::pointScaleChanged, this, qOverload<>(&QWidget::update));
    }
}

void VisualizerView::paintEvent(QPaintEvent*)
{
    // The count increases before the early return, so paints with no image count too.
    ++paintCount_;
    if (!model_ || model_->image().isNull())
        return;
    const QImage& image = model_->image();
    const double pointScale = model_->pointScale();
    QPainter painter(this);
    preparePainter(painter);
    if (pointScale == 1)
        painter.drawImage(skinRect().topLeft(), image);
    else
        painter.drawImage(QRectF(skinRect().topLeft(), QSizeF(image.size()) / pointScale), image);
}

void VisualizerView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = true;
}

void VisualizerView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) {
        event->ignore();
        return;
    }
    pressed_ = false;
    if (model_ && rect().contains(event->position().toPoint()))
        model_->setMode(VisualizerModel::nextMode(model_->mode()));
}

void VisualizerView::hideEvent(QHideEvent* event)
{
    // A press left pending when the view hides is dropped, so a later release cannot change the
    // mode.
    pressed_ = false;
    SkinWidget::hideEvent(event);
}

} // namespace Tavlen
