// Where a skin-drawn widget sits and what it draws from: the skin, its rectangle in skin pixels of
// the window (origin at the window's top-left, y downward) and the window's scale s (1 or 2).
// SkinWidget and SpriteButton both carry one, so that a parent can re-place and re-skin all its
// skin-drawn children without re-creating them.
//
// The widget's geometry is its rectangle minus the parent's skin origin, times s. Painting goes
// through preparePainter (scale s, translated so that sprites are drawn at window skin
// coordinates, antialiasing and smoothing off); pointer positions come back through skinPoint.
#pragma once

#include "SkinKit/Skin.h"

#include <QPointF>
#include <QRectF>

class QPainter;
class QWidget;

namespace Tavlen {

class SkinPlacement {
public:
    SkinPlacement(QWidget& widget, SkinKit::Skin skin, QRectF skinRect, double scale);
    virtual ~SkinPlacement() = default;
    SkinPlacement(const SkinPlacement&) = delete;
    SkinPlacement& operator=(const SkinPlacement&) = delete;

    const SkinKit::Skin& skin() const { return skin_; }
    const QRectF& skinRect() const { return skinRect_; }
    double scale() const { return scale_; }

    // Re-places the widget and every skin-drawn child (children of its own, then theirs).
    void setScale(double scale);
    void setSkinRect(const QRectF& rect);
    // The new skin for the widget and every skin-drawn child; all repaint.
    void setSkin(const SkinKit::Skin& skin);

    // A widget position (device-independent pixels of the widget) in window skin pixels.
    QPointF skinPoint(QPointF widgetPosition) const;
    // Scale s, origin at the window's skin origin, pixel-exact drawing.
    void preparePainter(QPainter& painter) const;

    // The placement of a widget that has one, else nothing.
    static SkinPlacement* of(QObject* object);

protected:
    // Called after the skin changed, before the repaint (views that cache images drop them).
    virtual void skinChanged() {}

private:
    void place();

    QWidget& widget_;
    SkinKit::Skin skin_;
    QRectF skinRect_;
    double scale_;
};

} // namespace Tavlen
