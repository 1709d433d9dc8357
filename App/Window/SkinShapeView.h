// The content widget of a skinned window. It fills the window and holds, bottom to top, the root
// view, the playlist overlays and the title-bar drag strip. It carries the skin's outline: the
// region path, and the same outline as a QRegion mask on itself and on the window, so a press
// outside the outline reaches none of its children. It also feeds the pointer, in skin pixels,
// to the window's cursor controller.
#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <optional>

class QImage;

namespace Tavlen {

class SkinCursorController;

class SkinShapeView : public QWidget {
    Q_OBJECT

public:
    explicit SkinShapeView(QWidget* parent = nullptr);

    // Keeps the region path (skin outline at the window's scale, winding fill, top-left origin)
    // and masks this view and its window with the opaque pixels of `mask`; without a mask both
    // masks are cleared (a plain rectangle).
    void apply(std::optional<QPainterPath> path, const QImage& mask);
    const std::optional<QPainterPath>& regionPath() const { return regionPath_; }

    void setCursorController(SkinCursorController* controller) { cursorController_ = controller; }
    SkinCursorController* cursorController() const { return cursorController_; }

    // The pointer feed from the window, positions in this view's pixels. Ignored without a
    // cursor controller.
    void pointerMoved(QPointF position);
    void pointerEntered(QPointF position);
    void pointerExited();

private:
    QPointF skinPoint(QPointF position) const;

    std::optional<QPainterPath> regionPath_;
    SkinCursorController* cursorController_ = nullptr;
};

} // namespace Tavlen
