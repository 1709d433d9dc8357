/*
 * Scrolls the title through the main window's marquee strip and lets the user drag it. setText
 * composes the looping text and counts its cells. offset() turns the step counter and the drag
 * distance into a pixel shift within one loop. paintEvent renders only the cells visible at that
 * shift and caches them by their first cell. After the view is shown, a resume wait starts the
 * step loop; a press stops both timers, and a release (or deactivation) starts the wait again. A
 * notice keeps the step and drag at which it began as its zero, so it is shown from its first
 * character.
 */
#include "MarqueeView.h"

#include "SkinKit/Layout/MainWindowLayout.h"
#include "SkinKit/Rendering/SpriteDrawer.h"
#include "SkinKit/Text/ComposedText.h"
#include "SkinKit/Text/MarqueeLayout.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace Tavlen {

namespace {

using SkinKit::MarqueeLayout;
using Layout = SkinKit::MainWindowLayout;

// Cells that can show in the strip at once: 154 pixels starting inside a cell.
constexpr qint64 marqueeVisibleCells = MarqueeLayout::width / MarqueeLayout::charWidth + 2;

} // namespace

MarqueeView::MarqueeView(const SkinKit::Skin& skin, const QString& text, Support::Sleeper& sleeper,
                         double scale, QWidget* parent, bool notice)
    : SkinWidget(skin, Layout::marqueeHitArea, scale, parent), sleeper_(sleeper)
{
    // Goes through setText so the constructor and later updates share the same composing path.
    setText(text, notice);
}

MarqueeView::~MarqueeView()
{
    // Both timer callbacks capture this, so both timers are cancelled before the object goes away.
    stepTimer_.cancel();
    resumeTimer_.cancel();
}

void MarqueeView::setText(const QString& text, bool notice)
{
    // The loop-text check makes the first call compose its text even when that text equals the
    // initial text_.
    const bool sameText = text == text_ && !loopText_.isEmpty();
    if (sameText && notice == noticeStep_.has_value())
        return;
    if (!notice) {
        noticeStep_.reset();
    } else if (!sameText || !noticeStep_) {
        noticeStep_ = step_;
        noticeDragPixels_ = dragPixels_;
    }
    // Only the notice state changed: the zero point moves, so a repaint is enough.
    if (sameText) {
        update();
        return;
    }
    text_ = text;
    loopText_ = SkinKit::ComposedText::composed(MarqueeLayout::loopText(text));
    cellCount_ = SkinKit::ComposedText::cellCount(text);
    // -1 matches no cell, so the next paint renders the new text.
    drawnFirstCell_ = -1;
    drawnCells_ = QImage();
    update();
}

qint64 MarqueeView::offset() const
{
    // MarqueeLayout::stepOffset with the kept count: the title is not measured again per step.
    if (cellCount_ < MarqueeLayout::maxLength)
        return 0;
    const qint64 step = noticeStep_ ? step_ - *noticeStep_ : step_;
    const qint64 drag = noticeStep_ ? dragPixels_ - noticeDragPixels_ : dragPixels_;
    // One loop is the title plus the separator, measured in pixels.
    const qint64 loop = (cellCount_ + MarqueeLayout::separator.size()) * MarqueeLayout::charWidth;
    // Reducing the step modulo the loop first keeps the product with charWidth small even after
    // long running.
    const qint64 stepPixels = (step % loop) * MarqueeLayout::charWidth % loop;
    const qint64 shifted = (stepPixels + drag % loop) % loop;
    // A negative drag leaves a negative remainder in C++, so adding the loop keeps the result in
    // [0, loop).
    return (shifted + loop) % loop;
}

void MarqueeView::paintEvent(QPaintEvent*)
{
    const qint64 shift = offset();
    // Index of the first cell partly visible at this shift.
    const qint64 first = shift / MarqueeLayout::charWidth;
    if (first != drawnFirstCell_ || drawnCells_.isNull()) {
        drawnFirstCell_ = first;
        // Only the visible run of cells is rendered, and only when the first visible cell changes;
        // a smaller shift within the same cell reuses the image.
        drawnCells_ = skin().textImage(loopText_.mid(first, marqueeVisibleCells));
    }
    // Nothing is painted if the skin rendered no image.
    if (drawnCells_.isNull())
        return;
    QPainter painter(this);
    preparePainter(painter);
    painter.setClipRect(Layout::marquee, Qt::IntersectClip);
    SkinKit::SpriteDrawer(painter, skin())
        .drawImage(drawnCells_, QPointF(Layout::marquee.x() - double(shift - first * MarqueeLayout::charWidth),
                                        Layout::marquee.y()));
}

void MarqueeView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons, and a second press during a drag, are passed on.
    if (event->button() != Qt::LeftButton || dragging_) {
        event->ignore();
        return;
    }
    pressX_ = skinPoint(event->position()).x();
    dragging_ = true;
    dragPixels_ = 0;
    // A drag over a notice scrubs it from where the notice began.
    noticeDragPixels_ = 0;
    // Scrolling stops for the drag, and any pending wait is dropped.
    stepping_ = false;
    stepTimer_.cancel();
    resumeTimer_.cancel();
    update();
}

void MarqueeView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) {
        event->ignore();
        return;
    }
    const double translation = skinPoint(event->position()).x() - pressX_;
    // Moving the pointer right gives a negative drag, which moves the text back.
    dragPixels_ = -qint64(std::round(translation)); // halves away from zero
    update();
}

void MarqueeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_) {
        event->ignore();
        return;
    }
    // The release position is applied as a last move before the drag ends.
    mouseMoveEvent(event);
    endDrag();
}

void MarqueeView::endDrag()
{
    if (!dragging_)
        return;
    dragging_ = false;
    // A hidden marquee starts its wait later, in showEvent.
    if (isVisible())
        startResumeWait();
}

void MarqueeView::startStepLoop()
{
    // Each tick advances one step, repaints and arms the next tick, so the loop runs until it is
    // cancelled.
    stepTimer_.start(sleeper_, MarqueeLayout::stepInterval, [this] {
        ++step_;
        update();
        startStepLoop();
    });
}

void MarqueeView::startResumeWait()
{
    resumeTimer_.start(sleeper_, MarqueeLayout::resumeDelay, [this] {
        // Once stepping, a later show resumes the step loop directly without waiting again.
        stepping_ = true;
        startStepLoop();
    });
}

void MarqueeView::showEvent(QShowEvent* event)
{
    // While a drag is in progress, showing starts neither timer.
    if (stepping_)
        startStepLoop();
    else if (!dragging_)
        startResumeWait();
    SkinWidget::showEvent(event);
}

void MarqueeView::hideEvent(QHideEvent* event)
{
    // A drag cut off by hiding ends like a release; the wait restarts when shown.
    dragging_ = false;
    // Both timers stop, so a hidden marquee schedules no wake-ups.
    stepTimer_.cancel();
    resumeTimer_.cancel();
    SkinWidget::hideEvent(event);
}

bool MarqueeView::event(QEvent* event)
{
    // Losing activation ends a drag as a release would, keeping the dragged offset and starting
    // the resume wait.
    if (isActivationEvent(event) && !isActiveWindow())
        endDrag();
    return SkinWidget::event(event);
}

void MarqueeView::skinChanged()
{
    // A skin change forces the next paint to render the cells with the new font.
    drawnFirstCell_ = -1;
    drawnCells_ = QImage();
}

} // namespace Tavlen
