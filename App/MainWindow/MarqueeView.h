// The scrolling title of the main window: the text in the skin's 5 x 6 font inside the 154 x 6
// strip at MainWindowLayout::marquee, stepping 5 pixels every MarqueeLayout::stepInterval while it
// does not fit, and scrubbed by dragging anywhere in MainWindowLayout::marqueeHitArea (the
// widget's rectangle).
//
// State (lives as long as the view; the shade strip replaces the normal layout, so unshading
// starts afresh): step (only increases, also for texts that fit), dragPixels (the last drag's
// offset), dragging, stepping. A new text keeps step and dragPixels.
//
// A notice is read from its first character: a notice that takes the strip, from the title or
// from another notice, scrolls from offset 0, counting the steps and the drag since it came. The
// title's step and drag go on underneath it, and hold again when the title comes back.
//
// Loops, both Support::ClockTimers on the injected sleeper, cancelled while hidden:
//   stepping  --press-->  dragging (stepping false, step loop cancelled, resume cancelled)
//   dragging  --release, or the drag cancelled (hidden, window deactivated)-->  waiting
//   waiting   --resumeDelay without a new press-->  stepping
// Showing the view restarts the step loop when stepping, else the resume wait.
//
// Drawing keeps, per text, the NFC loop text (one bitmap cell per UTF-16 unit) and draws only the
// at most 32 cells that fall in the strip at the current offset, so a step costs the same for a
// title of any length; the pixels equal those of the whole loop image shifted by the offset.
#pragma once

#include "SkinWidgets/SkinWidget.h"

#include "Support/ClockTimer.h"

#include <QImage>

#include <optional>

namespace Support {
class Sleeper;
}

namespace Tavlen {

class MarqueeView : public SkinWidget {
    Q_OBJECT

public:
    MarqueeView(const SkinKit::Skin& skin, const QString& text, Support::Sleeper& sleeper,
                double scale, QWidget* parent, bool notice = false);
    ~MarqueeView() override;

    const QString& text() const { return text_; }
    // `notice`: the text is a notice (see above).
    void setText(const QString& text, bool notice = false);

    qint64 step() const { return step_; }
    qint64 dragPixels() const { return dragPixels_; }
    bool isDragging() const { return dragging_; }
    bool isStepping() const { return stepping_; }
    // The shift of the loop text in pixels: MarqueeLayout::stepOffset of text, step and
    // dragPixels (for a notice, those since it came), from the cell count kept for the text.
    qint64 offset() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    void skinChanged() override;

private:
    void startStepLoop();
    void startResumeWait();
    void endDrag();

    QString text_;
    QString loopText_;     // NFC
    qint64 cellCount_ = 0; // of the title, not the loop text
    Support::Sleeper& sleeper_;
    Support::ClockTimer stepTimer_;
    Support::ClockTimer resumeTimer_;
    qint64 step_ = 0;
    qint64 dragPixels_ = 0;
    // The step and drag at which the notice shown took the strip; none while the title shows.
    std::optional<qint64> noticeStep_;
    qint64 noticeDragPixels_ = 0;
    bool dragging_ = false;
    bool stepping_ = true;
    double pressX_ = 0; // skin pixels
    // The cells last drawn, so a step that keeps them reuses their image.
    qint64 drawnFirstCell_ = -1;
    QImage drawnCells_;
};

} // namespace Tavlen
