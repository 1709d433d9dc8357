// The horizontal slider of the skinned windows: a background sprite (or one 13-pixel frame of a
// vertical strip, through Skin::frameImage), a thumb sprite that changes while held, and a drag
// that reports fractions 0…1. The slider keeps no value: it shows the fraction the caller sets.
//
// Input (left button only; a second button during a drag is ignored): the press is the first
// change; every move reports through changed(), also outside the widget; the release commits at
// the release point through committed(). Fractions come from Slider::fractionForPointerX of the
// pointer in skin pixels, so they clamp to 0…1 wherever the pointer is. Without a fraction (or
// with one that is not finite) no thumb is drawn and no signal is emitted, though the rectangle
// still takes the drag.
//
// A drag that ends without a release (the widget hidden or destroyed, or its window deactivated
// while the button is held) emits cancelled() instead of committed(), so callers can clear what the
// drag set; isPressed() ends with it.
#pragma once

#include "SkinWidget.h"

#include "SkinKit/Layout/MainSliders.h"

#include <QImage>

#include <optional>

namespace Tavlen {

class SkinSlider : public SkinWidget {
    Q_OBJECT

public:
    struct Fields {
        SkinKit::MainSliders::Slider slider;
        std::optional<QString> backgroundName;
        QString thumbName;
        QString thumbPressedName;
        std::optional<qint64> frame;
        std::optional<double> fraction;
    };

    SkinSlider(const SkinKit::Skin& skin, Fields fields, double scale, QWidget* parent);
    ~SkinSlider() override;

    bool isPressed() const { return pressed_; }
    const std::optional<double>& fraction() const { return fields_.fraction; }

    // Each repaints only on a change.
    void setFraction(std::optional<double> fraction);
    void setFrame(std::optional<qint64> frame);
    void setThumbNames(const QString& thumbName, const QString& thumbPressedName);

Q_SIGNALS:
    void changed(double fraction);
    void committed(double fraction);
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    void skinChanged() override;

private:
    bool hasFraction() const;
    double pointerFraction(QPointF widgetPosition) const;
    void cancelDrag();
    const QImage& backgroundFrame();

    Fields fields_;
    bool pressed_ = false;
    std::optional<qint64> cachedFrame_;
    QImage cachedFrameImage_;
};

} // namespace Tavlen
