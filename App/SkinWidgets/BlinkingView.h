// The blink of the paused time: a visible flag, true at the start, flipped every second on the
// injected sleeper (shown 1 s, hidden 1 s, …). The view that owns it draws its content only while
// visible() and repaints on changed(). Each pause creates a fresh one, so the time is always
// shown for the first second of a pause. A hidden view stops it and restarts it (visible) when
// shown again; destroying it cancels the timer.
#pragma once

#include "Support/ClockTimer.h"

#include <QObject>

class QWidget;

namespace Support {
class Sleeper;
}

namespace Tavlen {

class BlinkingView : public QObject {
    Q_OBJECT

public:
    // Starts at once, visible.
    explicit BlinkingView(Support::Sleeper& sleeper, QObject* parent = nullptr);

    // Keeps `blink` existing exactly while `blinks` holds, for the view `owner`: a fresh one
    // (stopped while the owner is hidden) whose changes repaint the owner, or none.
    static void follow(BlinkingView*& blink, bool blinks, Support::Sleeper& sleeper, QWidget* owner);

    bool visible() const { return visible_; }
    // Visible again, and the first flip one second from now.
    void restart();
    void stop();

Q_SIGNALS:
    void changed();

private:
    void schedule();

    Support::Sleeper& sleeper_;
    Support::ClockTimer timer_;
    bool visible_ = true;
};

} // namespace Tavlen
