// The drag input shared by the equalizer's band strip and preamp: a skin-drawn widget that is
// exactly its hit rectangle and reports a left-button drag. The press and every move (also far
// outside the widget) call onDrag with the pointer in window skin pixels; the release calls
// onEnd. A drag that ends without a release (the widget hidden or destroyed, or its window
// deactivated, while the button is held) calls onEnd as well, so the slider focus and the marquee
// text a drag set never outlive it. A second button during a drag is ignored.
//
// The callbacks may run from the destructor: they must reach only what outlives the widget
// (the player model).
#pragma once

#include "SkinWidgets/SkinWidget.h"

#include <functional>

namespace Tavlen {

class EQDragSurface : public SkinWidget {
    Q_OBJECT

public:
    EQDragSurface(const SkinKit::Skin& skin, QRectF skinRect, double scale, QWidget* parent);
    ~EQDragSurface() override;

    bool isDragging() const { return dragging_; }

protected:
    void setDragActions(std::function<void(QPointF)> onDrag, std::function<void()> onEnd);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void endDrag();

    std::function<void(QPointF)> onDrag_;
    std::function<void()> onEnd_;
    bool dragging_ = false;
};

} // namespace Tavlen
