/*
 * Keeps at most one announced sleep as a shared Doubt: announce ends the one in force and starts
 * its called-off timer, current ends one that isOver finds over, and end marks it ended so every
 * holder sees that.
 */
#include "MusicAssistantKit/Client/MachineSleep.h"

#include "Support/Sleeper.h"

namespace MusicAssistantKit {

MachineSleep::MachineSleep(Support::Sleeper& clock)
    : clock_(clock)
{
}

MachineSleep::~MachineSleep()
{
    end();
}

std::shared_ptr<MachineSleep::Doubt> MachineSleep::current()
{
    if (doubt_ && isOver(*doubt_))
        end();
    return doubt_;
}

void MachineSleep::announce(SleepPending sleepPending)
{
    end();
    auto doubt = std::make_shared<Doubt>();
    doubt->suspendedAtDoubt = clock_.suspendedTime();
    doubt->sleepPending = std::move(sleepPending);
    // The timer holds only a weak pointer, so a Doubt freed by its holders makes the callback do
    // nothing.
    std::weak_ptr<Doubt> weak = doubt;
    doubt->calledOffTimer.start(clock_, calledOffAfter, [weak] {
        if (auto held = weak.lock())
            held->stayedAwake = true;
    });
    doubt_ = doubt;
    Q_EMIT announced(doubt);
}

void MachineSleep::end()
{
    if (auto doubt = std::exchange(doubt_, nullptr)) {
        doubt->ended = true;
        doubt->calledOffTimer.cancel();
    }
}

void MachineSleep::end(const std::shared_ptr<Doubt>& doubt)
{
    if (doubt && doubt == doubt_)
        end();
}

bool MachineSleep::isOver(const Doubt& doubt) const
{
    if (doubt.ended || suspendedSince(doubt.suspendedAtDoubt))
        return true;
    // Awake long enough counts only while nobody has said that the sleep is still to come.
    return doubt.stayedAwake && doubt.sleepPendingAnswer != true;
}

bool MachineSleep::suspendedSince(Duration suspendedTime) const
{
    // Example: 3 s suspended at the announcement and 3.005 s now is 5 ms of growth, under
    // suspendNoticed, so no suspend.
    return clock_.suspendedTime() - suspendedTime >= suspendNoticed;
}

} // namespace MusicAssistantKit
