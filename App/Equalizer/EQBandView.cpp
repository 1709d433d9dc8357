/*
 * Draws one equalizer slider face. setValue and setHeld store a new level or held flag and
 * schedule a repaint only when it differs. paintEvent draws the background frame for the current
 * level, then the thumb on top of it. The background image is cached by frame number, and
 * skinChanged drops that cache so the next paint reads the new skin's sheet.
 */
#include "Equalizer/EQBandView.h"

#include "SkinKit/Layout/EQLayout.h"
#include "SkinKit/Rendering/SpriteDrawer.h"

#include <QPainter>

namespace Tavlen {

using SkinKit::EQLayout;

EQBandView::EQBandView(const SkinKit::Skin& skin, QPointF origin, double value, bool isHeld,
                       double scale, QWidget* parent)
    : SkinWidget(skin, QRectF(origin, EQLayout::bandSize), scale, parent), value_(value),
      held_(isHeld)
{
    // The face takes no pointer input, so presses reach the drag surface that owns it.
    setTransparentForPointer();
}

void EQBandView::setValue(double value)
{
    // NaN never equals itself; EQLayout maps it, so one repaint per assignment is harmless.
    if (value == value_)
        return;
    value_ = value;
    update();
}

void EQBandView::setHeld(bool held)
{
    if (held == held_)
        return;
    held_ = held;
    update();
}

const QImage& EQBandView::background()
{
    const int frame = EQLayout::frameForValue(value_);
    // The cache is keyed by frame, not by value, so two levels in the same frame share one image.
    // The empty optional before the first paint never matches, so the first paint always loads.
    if (cachedFrame_ != frame) {
        cachedFrame_ = frame;
        cachedBackground_ = skin().bandFrameImage(QStringLiteral("EQ_SLIDER_BACKGROUND"), frame);
    }
    return cachedBackground_;
}

void EQBandView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    preparePainter(painter);
    const SkinKit::SpriteDrawer drawer(painter, skin());
    const QPointF origin = skinRect().topLeft();
    drawer.drawImage(background(), origin);
    // The thumb's x is a fixed inset from the slider's edge, and only its y follows the level.
    const QPointF thumb(origin.x() + EQLayout::thumbInsetX, origin.y() + EQLayout::thumbYForValue(value_));
    drawer.drawClipped(held_ ? QStringLiteral("EQ_SLIDER_THUMB_SELECTED") : QStringLiteral("EQ_SLIDER_THUMB"),
                       thumb, QRectF(thumb, EQLayout::thumbSize));
}

void EQBandView::skinChanged()
{
    // Clearing the frame key as well as the image makes the next background() reload, even for the
    // same frame.
    cachedFrame_.reset();
    cachedBackground_ = QImage();
}

} // namespace Tavlen
