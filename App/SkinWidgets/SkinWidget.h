// The base QWidget of every skin-drawn view: a SkinPlacement (skin, rectangle in window skin
// pixels, scale) on a plain widget that takes no keyboard focus, so hotkeys reach the window.
// Subclasses paint in window skin coordinates after preparePainter, drawing every sprite through
// SkinKit::SpriteDrawer (straight from the sheet, the renderer's pixels).
//
// Pointer routing: Qt hands an ignored press to the parent, never to an overlapped sibling. A
// view that takes no pointer input calls setTransparentForPointer() (its children then get none
// either); an interactive view is exactly its hit rectangle.
#pragma once

#include "SkinPlacement.h"

#include <QWidget>

namespace Tavlen {

class SkinWidget : public QWidget, public SkinPlacement {
    Q_OBJECT

public:
    SkinWidget(const SkinKit::Skin& skin, QRectF skinRect, double scale, QWidget* parent);

    // The top-level's activation changed: QEvent::ActivationChange reaches the window itself,
    // WindowActivate and WindowDeactivate reach its visible children.
    static bool isActivationEvent(const QEvent* event);

protected:
    void setTransparentForPointer();
};

} // namespace Tavlen
