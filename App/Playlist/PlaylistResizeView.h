// The resize grip of the playlist window: a plain widget in the bottom-right corner (or, shaded,
// left of the title buttons) that paints nothing. A drag resizes the window in whole steps of
// 25 x 29 skin pixels, always measured from where the press began, so the size never drifts;
// shaded, only the width changes.
//
// Main thread only.
#pragma once

#include "SkinKit/Layout/PlaylistLayout.h"

#include <QPointF>
#include <QWidget>

namespace Tavlen {

class PlaylistModel;

class PlaylistResizeView final : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the view.
    explicit PlaylistResizeView(PlaylistModel& model, QWidget* parent = nullptr);

    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }
    bool widthOnly() const { return widthOnly_; }
    // True while the window is shaded.
    void setWidthOnly(bool widthOnly) { widthOnly_ = widthOnly; }

protected:
    // QWidget
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PlaylistModel& model_;
    double scale_ = 1;
    bool widthOnly_ = false;
    bool isResizing_ = false;
    QPointF startMouse_;  // global position of the press, in points
    SkinKit::PlaylistLayout::Steps startSteps_ = SkinKit::PlaylistLayout::Steps::zero();
};

} // namespace Tavlen
