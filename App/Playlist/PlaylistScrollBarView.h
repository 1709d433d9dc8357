// The playlist window's scroll bar on the scroll track (W − 15, 20, 8, H − 58): the handle sprite
// ("PLAYLIST_SCROLL_HANDLE", "…_SELECTED" while the model's isDraggingScroll) at
// scrollHandleY(handleValue), which moves in whole rows. The whole track takes the drag, which
// starts at the press (y measured from the track's top):
//
//   press / move   all tracks visible → nothing at all
//                  first event: grabOffset = y − handleTop on the handle, else 9 (the handle's
//                  middle jumps under the pointer); isDraggingScroll = true
//                  scrollPosition = scrollValueForPointerY(y, grabOffset) × 100 when it differs
//   release        grabOffset none, isDraggingScroll = false (also when the view goes mid-drag)
//
// Only the left button drags; other presses pass to the window. The grab offset is the view's one
// state.
#pragma once

#include "SkinWidgets/SkinWidget.h"

#include <QPointer>

#include <optional>

namespace Tavlen {

class PlaylistModel;

class PlaylistScrollBarView : public SkinWidget {
    Q_OBJECT

public:
    PlaylistScrollBarView(const SkinKit::Skin& skin, PlaylistModel& model, double scale, QWidget* parent);
    ~PlaylistScrollBarView() override;

    const std::optional<qreal>& grabOffset() const { return grabOffset_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void dragTo(qreal trackY);
    void endDrag();

    QPointer<PlaylistModel> model_;
    std::optional<qreal> grabOffset_;
    bool pressed_ = false;
};

} // namespace Tavlen
