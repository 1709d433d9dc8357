// The drag input shared by the equalizer's band strip and preamp: a skin-drawn widget that is
// exactly its hit rectangle and reports a left-button drag. The press and every move (also far
// outside the widget) emit dragged with the pointer in window skin pixels; the release emits
// dragEnded. A drag that ends without a release (the widget hidden or destroyed, or its window
// deactivated, while the button is held) emits dragEnded as well, so the slider focus and the
// marquee text a drag set never outlive it. A second button during a drag is ignored.
//
// dragEnded may be emitted from the destructor: its receivers must be what outlives the widget
// (the player model), never the widget itself.
#pragma once

#include "SkinWidgets/SkinWidget.h"

namespace Tavlen {

class EQDragSurface : public SkinWidget {
    Q_OBJECT

public:
    EQDragSurface(const SkinKit::Skin& skin, QRectF skinRect, double scale, QWidget* parent);
    ~EQDragSurface() override;

    bool isDragging() const { return dragging_; }

Q_SIGNALS:
    void dragged(QPointF at);
    void dragEnded();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void endDrag();

    bool dragging_ = false;
};

} // namespace Tavlen
