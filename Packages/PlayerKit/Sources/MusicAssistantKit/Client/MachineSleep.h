// The sleep the machine has said is coming, as every client of one owner sees it. The owner (the
// backend) makes one and hands it to each client it builds: an announcement doubts the link of
// every client that shares it, the one still in its handshake included, and a client built while
// the sleep is not over starts its link doubted. A client made without one keeps its own.
//
// A sleep is over once end() is called for it (the wake, or a link doubted under it proven
// again), once the machine has been suspended since the announcement, or, while nobody has said
// that it is still to come, once the machine has stayed awake calledOffAfter since then. A new
// announcement replaces the sleep in force.
//
// Main thread (the clients' thread).
#pragma once

#include "Support/ClockTimer.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Support {
class Sleeper;
}

namespace MusicAssistantKit {

class MachineSleep : public QObject {
    Q_OBJECT
public:
    using Duration = std::chrono::nanoseconds;

    // Asks whether the sleep is still to come: true from the announcement until it is over or
    // called off, false then, none when the asker cannot tell (no logind). Must answer within a
    // bound, and not throw.
    using SleepPending = std::function<QCoro::Task<std::optional<bool>>()>;

    // The least growth of the time suspended that counts as a suspend: the clocks it is read
    // from are read one after the other.
    static constexpr Duration suspendNoticed = std::chrono::milliseconds(10);
    // With no suspend for this long of waking time, and nobody able to tell whether the sleep is
    // still to come, it counts as called off (logind lets a sleep wait 5 s by default).
    static constexpr Duration calledOffAfter = std::chrono::seconds(60);

    // One announced sleep: the machine's time suspended at the announcement, its asker, the
    // answer in force (none: not answered yet, or it could not tell) and whether a question is
    // out, whether the machine has since stayed awake calledOffAfter, whether it was ended.
    struct Doubt {
        Duration suspendedAtDoubt{0};
        SleepPending sleepPending;
        std::optional<bool> sleepPendingAnswer;
        bool askingSleepPending = false;
        bool stayedAwake = false;
        bool ended = false;
        Support::ClockTimer calledOffTimer;
    };

    explicit MachineSleep(Support::Sleeper& clock);
    ~MachineSleep() override;

    // The sleep in force: announced and not known to be over (one found over is ended here).
    std::shared_ptr<Doubt> current();
    // A new sleep, in force from now; every sharing client is told (announced).
    void announce(SleepPending sleepPending = {});
    // The sleep is over: the one in force, or `doubt` only while it is the one in force.
    void end();
    void end(const std::shared_ptr<Doubt>& doubt);
    // Whether `doubt` is over (see above); true for any sleep that was ended.
    bool isOver(const Doubt& doubt) const;
    // Whether the machine has been suspended since the sleeper's suspendedTime() read
    // `suspendedTime`.
    bool suspendedSince(Duration suspendedTime) const;

Q_SIGNALS:
    void announced(std::shared_ptr<MusicAssistantKit::MachineSleep::Doubt> doubt);

private:
    Support::Sleeper& clock_;
    std::shared_ptr<Doubt> doubt_;
};

} // namespace MusicAssistantKit
