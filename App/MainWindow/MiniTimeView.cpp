/*
 * Draws the shade strip's mini time from a MainWindowStatus and turns a left click into
 * toggleTimeMode. The constructor renders the blank cells once and ties the blink to the status;
 * setStatus does the same for each changed status and repaints. paintEvent always draws the blank
 * cells, then the character image unless the blink is in its hidden phase. The character image is
 * cached and rendered again only when the character list changes or after skinChanged empties the
 * cache. A click needs a left press and a left release inside the widget, and hiding drops a press
 * that has not been released.
 */
#include "MiniTimeView.h"

#include "SkinWidgets/BlinkingView.h"

#include "SkinKit/Display/MiniTime.h"
#include "SkinKit/Layout/MainShadeLayout.h"
#include "SkinKit/Rendering/SpriteDrawer.h"

#include <QMouseEvent>
#include <QPainter>

namespace Tavlen {

MiniTimeView::MiniTimeView(const SkinKit::Skin& skin, const SkinKit::MainWindowStatus& status,
                           Support::Sleeper& sleeper, std::function<void()> toggleTimeMode,
                           double scale, QWidget* parent)
    : SkinWidget(skin, SkinKit::MainShadeLayout::miniTimeHitArea, scale, parent), status_(status),
      sleeper_(sleeper), toggleTimeMode_(std::move(toggleTimeMode))
{
    blankImage_ = skin.miniTimeImage(SkinKit::MiniTime::blank());
    followBlink();
}

void MiniTimeView::setStatus(const SkinKit::MainWindowStatus& status)
{
    // An equal status returns early, so it neither re-follows the blink nor repaints.
    if (status == status_)
        return;
    status_ = status;
    followBlink();
    update();
}

void MiniTimeView::followBlink()
{
    // paintEvent, showEvent and hideEvent read blink_ afterwards, so this must run after every
    // change to status_.
    BlinkingView::follow(blink_, status_.blinksTime(), sleeper_, this);
}

void MiniTimeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    preparePainter(painter);
    const SkinKit::SpriteDrawer drawer(painter, skin());
    const QPointF origin = SkinKit::MainShadeLayout::miniTimeOrigin;
    drawer.drawImage(blankImage_, origin);
    if (blink_ && !blink_->visible())
        return;
    const QStringList characters = SkinKit::MiniTime::characters(status_);
    // The isNull test also covers the first paint, when shownCharacters_ is empty but could equal
    // the list.
    if (characters != shownCharacters_ || charactersImage_.isNull()) {
        shownCharacters_ = characters;
        charactersImage_ = skin().miniTimeImage(characters);
    }
    drawer.drawImage(charactersImage_, origin);
}

void MiniTimeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = true;
}

void MiniTimeView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without a press from this widget, such as after hideEvent cleared pressed_, is
    // ignored and passed on.
    if (event->button() != Qt::LeftButton || !pressed_) {
        event->ignore();
        return;
    }
    pressed_ = false;
    // A release outside the widget cancels the click, and toggleTimeMode_ may be empty.
    if (rect().contains(event->position().toPoint()) && toggleTimeMode_)
        toggleTimeMode_();
}

void MiniTimeView::showEvent(QShowEvent* event)
{
    if (blink_)
        blink_->restart();
    SkinWidget::showEvent(event);
}

void MiniTimeView::hideEvent(QHideEvent* event)
{
    pressed_ = false;
    // Stopping on hide and restarting on show keeps the blink from running while the view is
    // hidden.
    if (blink_)
        blink_->stop();
    SkinWidget::hideEvent(event);
}

void MiniTimeView::skinChanged()
{
    blankImage_ = skin().miniTimeImage(SkinKit::MiniTime::blank());
    // Clearing both the key and the image makes the next paint render the characters with the new
    // skin.
    shownCharacters_.clear();
    charactersImage_ = QImage();
}

} // namespace Tavlen
