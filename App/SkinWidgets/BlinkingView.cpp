/*
 * A one-second timer that re-arms itself on each flip drives the blink; follow creates or deletes
 * the instance to match its owner's state.
 */
#include "BlinkingView.h"

#include <QWidget>

#include <chrono>

namespace Tavlen {

using namespace std::chrono_literals;

BlinkingView::BlinkingView(Support::Sleeper& sleeper, QObject* parent)
    : QObject(parent), sleeper_(sleeper)
{
    schedule();
}

void BlinkingView::restart()
{
    const bool wasVisible = visible_;
    visible_ = true;
    schedule();
    // Emits only when it was hidden, since an already visible blink looks the same after restart.
    if (!wasVisible)
        Q_EMIT changed();
}

void BlinkingView::stop()
{
    timer_.cancel();
}

void BlinkingView::schedule()
{
    timer_.start(sleeper_, 1s, [this] {
        visible_ = !visible_;
        schedule();
        Q_EMIT changed();
    });
}

void BlinkingView::follow(BlinkingView*& blink, bool blinks, Support::Sleeper& sleeper, QWidget* owner)
{
    if (blinks == (blink != nullptr))
        return;
    if (blink) {
        delete blink;
        blink = nullptr;
        return;
    }
    blink = new BlinkingView(sleeper, owner);
    connect(blink, &BlinkingView::changed, owner, qOverload<>(&QWidget::update));
    // stop cancels the timer but leaves visible true until restart.
    if (!owner->isVisible())
        blink->stop();
}

} // namespace Tavlen
