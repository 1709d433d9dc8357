/*
 * Flips a visibility flag once a second and emits changed after each flip. restart shows the view
 * at once and starts a fresh second; stop cancels the pending flip.
 */
#include "BlinkingView.h"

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
    if (!wasVisible)
        Q_EMIT changed();
}

void BlinkingView::stop()
{
    timer_.cancel();
}

void BlinkingView::schedule()
{
    // Each tick schedules the next one before emitting, so the blinking continues until stop.
    timer_.start(sleeper_, 1s, [this] {
        visible_ = !visible_;
        schedule();
        Q_EMIT changed();
    });
}

} // namespace Tavlen
