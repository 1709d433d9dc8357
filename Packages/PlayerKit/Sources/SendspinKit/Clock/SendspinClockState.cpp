/*
 * Feeds one sample per burst into the filter and keeps the two counts that decide convergence.
 */
#include "SendspinKit/Clock/SendspinClockState.h"

namespace SendspinKit {

void SendspinClockState::finish(const SendspinClockBurst& burst)
{
    if (const std::optional<SendspinClockSample> best = burst.best()) {
        // The filter drops stale or zero-bound samples silently, so a changed lastUpdate is the
        // only sign that it took one.
        const qint64 lastUpdate = filter.lastUpdate;
        filter.update(best->measurement(), best->maxError(), best->t4);
        if (filter.lastUpdate != lastUpdate)
            ++acceptedSamples;
    }
    ++finishedBursts;
}

void SendspinClockState::reset()
{
    filter.reset();
    acceptedSamples = 0;
    finishedBursts = 0;
}

} // namespace SendspinKit
