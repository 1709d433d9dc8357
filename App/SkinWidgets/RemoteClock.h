// The ticking of the time displays while a remote output plays: with an anchor, `tick` carries
// the latest anchor + n s that is not after now (the anchor itself while it lies ahead) at once,
// then every later anchor + n s as the wall clock reaches it; without an anchor it carries now,
// once. A new anchor restarts it. The status views wrap their content in it and redraw with the
// date of each tick.
//
// Waits run on the injected sleeper (steady time); dates come from the wall-clock function. Main
// thread.
#pragma once

#include "Support/ClockTimer.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace Support {
class Sleeper;
}

namespace Tavlen {

class RemoteClock final : public QObject {
    Q_OBJECT

public:
    using Date = std::chrono::system_clock::time_point;
    using WallClock = std::function<Date()>;

    static constexpr std::chrono::seconds period{1};

    RemoteClock(Support::Sleeper& sleeper, WallClock wallClock, QObject* parent = nullptr);

    const std::optional<Date>& anchor() const { return anchor_; }
    void setAnchor(std::optional<Date> anchor);

Q_SIGNALS:
    void tick(std::chrono::system_clock::time_point date);

private:
    void scheduleAfter(Date date);

    Support::Sleeper& sleeper_;
    WallClock wallClock_;
    std::optional<Date> anchor_;
    Support::ClockTimer timer_;
};

} // namespace Tavlen
