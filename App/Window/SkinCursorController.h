// Shows the skin's own cursor for the region of one skinned window under the pointer. The shape
// view reports the pointer in skin pixels; the window controller says at every layout which
// cursors the skin has, which window layout and mode the regions follow, and the scale.
//
// Pointer moves within one region cost one region lookup and a string comparison. Cursor images
// are built once per skin and name (the cache is emptied by apply). An animated cursor runs on
// one one-shot ClockTimer at a time, no faster than 60 steps a second, and only while its window
// is visible and not minimized. Main thread only.
#pragma once

#include "SkinKit/Layout/CursorRegions.h"
#include "SkinKit/Cursors/SkinCursors.h"

#include "Support/ClockTimer.h"

#include <QCursor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace Support {
class Sleeper;
}

namespace Tavlen {

class SkinCursorController {
public:
    // Receives every cursor to show; the real one sets it on the shape view.
    using CursorSink = std::function<void(const QCursor&)>;

    static constexpr double minimumScale = 0.01;
    static constexpr double minimumStepSeconds = 1.0 / 60.0;

    SkinCursorController(Support::Sleeper& sleeper, CursorSink sink);

    // The window whose visibility gates every update.
    void setHostWindow(QWidget* window) { hostWindow_ = window; }

    // At every layout: the skin's cursors, the window layout and mode for the region lookup, and
    // the scale (0.01 when at or below it). A pointer resting on the window gets the new cursor
    // at once.
    void apply(SkinKit::SkinCursors cursors, SkinKit::CursorRegions::Window window, double scale);
    // Pointer positions in skin pixels, origin top-left.
    void pointerMoved(QPointF point);
    void refreshCursor();
    void pointerExited();

    double scale() const { return scale_; }
    bool isAnimating() const { return animating_.has_value(); }

private:
    void update(QPointF point, bool force);
    void step(int index);
    void stopTimer();
    bool hostIsShowing() const;
    void forgetPointer();
    const QList<QCursor>& cursors(const QString& name, const SkinKit::SkinCursor& cursor);
    void show(const QCursor& cursor);

    Support::Sleeper& sleeper_;
    CursorSink sink_;
    SkinKit::SkinCursors cursors_;
    SkinKit::CursorRegions::Window window_ = SkinKit::CursorRegions::Main{SkinKit::CursorRegions::MainMode::normal};
    double scale_ = 1;
    QHash<QString, QList<QCursor>> cache_;
    Support::ClockTimer timer_;
    std::optional<std::pair<QString, SkinKit::SkinCursor>> animating_;
    std::optional<QString> currentKey_;
    std::optional<QPointF> lastPoint_;
    QPointer<QWidget> hostWindow_;
};

} // namespace Tavlen
