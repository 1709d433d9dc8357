/*
 * Maps the pointer's skin position to a cursor region and shows the first cursor the skin has
 * among that region's candidate names, or the arrow. apply replaces the skin, layout and scale and
 * re-evaluates a resting pointer. update decides on each move whether the region changed, and step
 * drives an animated cursor by arming a one-shot timer for each step. Built cursors are cached per
 * name until the next apply, and both update and step first check that the host window is showing.
 */
#include "Window/SkinCursorController.h"

#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <chrono>

namespace Tavlen {

SkinCursorController::SkinCursorController(Support::Sleeper& sleeper, CursorSink sink)
    : sleeper_(sleeper), sink_(std::move(sink))
{
}

void SkinCursorController::apply(SkinKit::SkinCursors cursors,
                                 SkinKit::CursorRegions::Window window, double scale)
{
    cursors_ = std::move(cursors);
    window_ = std::move(window);
    // NaN fails the comparison and is floored as well.
    scale_ = scale > minimumScale ? scale : minimumScale;
    // The cache and current key describe the old skin; both are cleared so the forced update below
    // rebuilds the cursor from the new one.
    cache_.clear();
    currentKey_.reset();
    stopTimer();
    if (lastPoint_)
        update(*lastPoint_, true);
}

void SkinCursorController::pointerMoved(QPointF point)
{
    lastPoint_ = point;
    update(point, false);
}

void SkinCursorController::refreshCursor()
{
    if (lastPoint_)
        update(*lastPoint_, true);
}

void SkinCursorController::pointerExited()
{
    lastPoint_.reset();
    currentKey_.reset();
    stopTimer();
}

void SkinCursorController::update(QPointF point, bool force)
{
    // A hidden or minimized window drops the pointer state and stops any animation, so no timer
    // runs for a window nobody sees.
    if (!hostIsShowing()) {
        forgetPointer();
        return;
    }
    const QStringList candidates = SkinKit::CursorRegions::candidates(point, window_);
    // The first candidate names the region; an empty list gives an empty key, which still differs
    // from having no key at all.
    const QString key = candidates.isEmpty() ? QString() : candidates.first();
    // Unforced moves within the same region return here without touching the shown cursor or a
    // running animation.
    if (!force && currentKey_ == key)
        return;
    // This is true only for a forced update in an unchanged region, and it lets a running
    // animation carry on instead of restarting.
    const bool same = currentKey_ == key;
    currentKey_ = key;

    std::optional<std::pair<QString, SkinKit::SkinCursor>> found;
    // Candidates are tried in order, and the first name the skin has a cursor for wins.
    for (const QString& name : candidates) {
        if (std::optional<SkinKit::SkinCursor> cursor = cursors_.cursor(name)) {
            found.emplace(name, std::move(*cursor));
            break;
        }
    }
    if (!found) {
        stopTimer();
        show(QCursor(Qt::ArrowCursor));
        return;
    }
    const QList<QCursor>& frames = cursors(found->first, found->second);
    // If every frame's image is null, the built list is empty and the arrow is shown.
    if (frames.isEmpty()) {
        stopTimer();
        show(QCursor(Qt::ArrowCursor));
        return;
    }
    const SkinKit::SkinCursor& cursor = found->second;
    if (!same || !cursor.isAnimated())
        stopTimer();
    if (!cursor.isAnimated()) {
        // A still cursor shows its first step's frame, or frame 0 when it has no steps, clamped
        // into the built list because null frames were left out of it.
        const int first = cursor.steps.isEmpty() ? 0 : cursor.steps.first().frame;
        show(frames[std::clamp<qsizetype>(first, 0, frames.size() - 1)]);
        return;
    }
    // The animation restarts at step 0 in a new region or when no timer is pending; a forced
    // update in the same region leaves a running animation where it is.
    if (!same || !timer_.isActive()) {
        animating_ = std::move(found);
        step(0);
    }
}

void SkinCursorController::step(int index)
{
    if (!hostIsShowing()) {
        forgetPointer();
        return;
    }
    if (!animating_)
        return;
    const QString name = animating_->first;
    const SkinKit::SkinCursor cursor = animating_->second;
    const QList<QCursor>& frames = cursors(name, cursor);
    if (frames.isEmpty() || cursor.steps.isEmpty())
        return;
    // The index wraps around, so the animation loops; for example, with 3 steps, step(3) shows
    // step 0.
    const int k = index % int(cursor.steps.size());
    const SkinKit::SkinCursor::Step& current = cursor.steps[k];
    show(frames[std::clamp<qsizetype>(current.frame, 0, frames.size() - 1)]);

    // Any pending step is cancelled before the next is armed, so at most one timer is waiting.
    timer_.cancel();
    // Durations under 1/60 s, including zero, negative values and NaN, are raised to it; for
    // example, 0.005 s becomes about 0.0167 s.
    const double seconds = current.durationSeconds > minimumStepSeconds
                               ? current.durationSeconds
                               : minimumStepSeconds;
    const auto duration = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(seconds));
    // The timer belongs to this controller and is cancelled with it, so `this` outlives it.
    timer_.start(sleeper_, duration, [this, k] { step(k + 1); });
}

void SkinCursorController::stopTimer()
{
    animating_.reset();
    timer_.cancel();
}

bool SkinCursorController::hostIsShowing() const
{
    return hostWindow_ && hostWindow_->isVisible() && !hostWindow_->isMinimized();
}

void SkinCursorController::forgetPointer()
{
    lastPoint_.reset();
    currentKey_.reset();
    stopTimer();
}

const QList<QCursor>& SkinCursorController::cursors(const QString& name,
                                                    const SkinKit::SkinCursor& cursor)
{
    auto cached = cache_.constFind(name);
    if (cached != cache_.constEnd())
        return *cached;
    // At 1.5 or more device pixels per logical pixel, frames are doubled into a 2× pixmap; lower
    // ratios, or an upscale that returns a null image, use the frame as it is.
    const bool dense = hostWindow_ && hostWindow_->devicePixelRatioF() >= 1.5;
    QList<QCursor> list;
    for (const SkinKit::SkinCursor::Frame& frame : cursor.frames) {
        // Frames without an image are skipped, so the list can be shorter than the skin's frame
        // numbers suggest, which is why callers clamp indices into it.
        if (frame.image.isNull())
            continue;
        const QImage doubled = dense ? frame.upscaled(2) : QImage();
        if (!doubled.isNull()) {
            QPixmap pixmap = QPixmap::fromImage(doubled);
            pixmap.setDevicePixelRatio(2);
            // QCursor takes the hot spot in device-independent pixels of a scaled pixmap.
            list.append(QCursor(pixmap, frame.hotSpot.x(), frame.hotSpot.y()));
        } else {
            list.append(QCursor(QPixmap::fromImage(frame.image), frame.hotSpot.x(),
                                frame.hotSpot.y()));
        }
    }
    // The list is cached under the name even when it is empty, so a cursor without usable frames
    // is not rebuilt on every move.
    return *cache_.insert(name, std::move(list));
}

void SkinCursorController::show(const QCursor& cursor)
{
    // Without a sink, the cursor is dropped.
    if (sink_)
        sink_(cursor);
}

} // namespace Tavlen
