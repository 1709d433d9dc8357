// A transparent strip over a skinned window's title bar that moves the window when dragged. The
// title buttons and sliders in the strip are cut out of its mask, so presses on them reach the
// views below. A double click yields began, ended, doubleClicked, ended; a third quick press
// starts a drag again.
#pragma once

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

namespace Tavlen {

class TitleBarDragging;

class TitleBarDragView : public QWidget {
    Q_OBJECT

public:
    explicit TitleBarDragView(QWidget* parent = nullptr);

    // The delegate must be a QObject; it is held weakly and calls stop once it is gone.
    void setDelegate(TitleBarDragging* delegate);

    // Rectangles in this strip's own pixels that do not belong to it; replaces the earlier ones
    // and re-cuts the mask.
    void setExcludedRects(QList<QRectF> rects);
    const QList<QRectF>& excludedRects() const { return excludedRects_; }

protected:
    // QWidget
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TitleBarDragging* delegate() const;
    void updateMask();

    QPointer<QObject> delegateObject_;
    TitleBarDragging* delegate_ = nullptr;
    QList<QRectF> excludedRects_;
    QPoint mouseStart_;
    QPoint startOrigin_;
};

} // namespace Tavlen
