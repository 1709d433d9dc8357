/*
 * Implements the slider's painting and drag handling. The setters write into fields_ and repaint
 * only on a change. paintEvent draws the background and the thumb at the current fraction; for the
 * background it uses a cached frame image when a frame is set. The mouse handlers drive pressed_:
 * a press or move emits changed() and a release emits committed(). cancelDrag() is the one path
 * that ends a drag without a release, and the destructor, hideEvent and window deactivation all go
 * through it.
 */
#include "SkinSlider.h"

#include "SkinKit/Rendering/SpriteDrawer.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace Tavlen {

SkinSlider::SkinSlider(const SkinKit::Skin& skin, Fields fields, double scale, QWidget* parent)
    : SkinWidget(skin, QRectF(fields.slider.origin, fields.slider.size), scale, parent),
      fields_(std::move(fields))
{
}

SkinSlider::~SkinSlider()
{
    // Emits cancelled() only if a drag is still held when the slider is destroyed.
    cancelDrag();
}

void SkinSlider::setFraction(std::optional<double> fraction)
{
    if (fraction == fields_.fraction)
        return;
    fields_.fraction = fraction;
    update();
}

void SkinSlider::setFrame(std::optional<qint64> frame)
{
    if (frame == fields_.frame)
        return;
    fields_.frame = frame;
    update();
}

void SkinSlider::setThumbNames(const QString& thumbName, const QString& thumbPressedName)
{
    if (thumbName == fields_.thumbName && thumbPressedName == fields_.thumbPressedName)
        return;
    fields_.thumbName = thumbName;
    fields_.thumbPressedName = thumbPressedName;
    update();
}

bool SkinSlider::hasFraction() const
{
    // A NaN or infinite fraction counts as none, so no thumb is painted and the mouse handlers
    // stay silent.
    return fields_.fraction && std::isfinite(*fields_.fraction);
}

double SkinSlider::pointerFraction(QPointF widgetPosition) const
{
    return fields_.slider.fractionForPointerX(skinPoint(widgetPosition).x());
}

const QImage& SkinSlider::backgroundFrame()
{
    // Fetches the frame image only when the frame differs from the cached one. paintEvent calls
    // this only when both backgroundName and frame are set, so both dereferences hold.
    if (cachedFrame_ != fields_.frame) {
        cachedFrame_ = fields_.frame;
        cachedFrameImage_ = skin().frameImage(*fields_.backgroundName, *fields_.frame);
    }
    return cachedFrameImage_;
}

void SkinSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    preparePainter(painter);
    const SkinKit::SpriteDrawer drawer(painter, skin());
    const QPointF origin = fields_.slider.origin;
    if (fields_.backgroundName) {
        if (fields_.frame)
            drawer.drawImage(backgroundFrame(), origin);
        else
            drawer.draw(*fields_.backgroundName, origin);
    }
    if (hasFraction()) {
        const QPointF thumb(fields_.slider.thumbX(*fields_.fraction),
                            origin.y() + fields_.slider.thumbInsetY);
        drawer.draw(pressed_ ? fields_.thumbPressedName : fields_.thumbName, thumb);
    }
}

void SkinSlider::mousePressEvent(QMouseEvent* event)
{
    // A second press while pressed_ is set is ignored, so the drag stays bound to its first press.
    if (event->button() != Qt::LeftButton || pressed_) {
        event->ignore();
        return;
    }
    pressed_ = true;
    update();
    if (hasFraction())
        Q_EMIT changed(pointerFraction(event->position()));
}

void SkinSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_) {
        event->ignore();
        return;
    }
    if (hasFraction())
        Q_EMIT changed(pointerFraction(event->position()));
}

void SkinSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) {
        event->ignore();
        return;
    }
    // Cleared before emitting, so a slot reading isPressed() already sees the drag as ended.
    pressed_ = false;
    update();
    if (hasFraction())
        Q_EMIT committed(pointerFraction(event->position()));
}

void SkinSlider::hideEvent(QHideEvent* event)
{
    cancelDrag();
    SkinWidget::hideEvent(event);
}

bool SkinSlider::event(QEvent* event)
{
    // An activation event while the window is not active ends the drag, so a button released over
    // another window yields cancelled() instead of no ending at all.
    if (isActivationEvent(event) && !isActiveWindow())
        cancelDrag();
    return SkinWidget::event(event);
}

void SkinSlider::skinChanged()
{
    // Resetting cachedFrame_ makes the next paint reload the frame from the new skin, even if the
    // frame number is unchanged.
    cachedFrame_.reset();
    cachedFrameImage_ = QImage();
}

void SkinSlider::cancelDrag()
{
    // The guard keeps cancelled() to at most once per drag when hide and destruction both arrive.
    if (!pressed_)
        return;
    pressed_ = false;
    update();
    Q_EMIT cancelled();
}

} // namespace Tavlen
