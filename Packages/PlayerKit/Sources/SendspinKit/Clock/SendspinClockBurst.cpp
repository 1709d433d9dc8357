/*
 * Keeps a burst's first `size` samples and picks the one whose maxError is smallest and positive.
 */
#include "SendspinKit/Clock/SendspinClockBurst.h"

namespace SendspinKit {

void SendspinClockBurst::add(const SendspinClockSample& sample)
{
    if (samples.size() < size)
        samples.append(sample);
}

std::optional<SendspinClockSample> SendspinClockBurst::best() const
{
    std::optional<SendspinClockSample> chosen;
    for (const SendspinClockSample& sample : samples) {
        const qint64 maxError = sample.maxError();
        // A bound that is not positive is skipped: for example, t4 − t1 = 1 with no server time
        // halves toward zero to 0.
        if (maxError <= 0)
            continue;
        if (!chosen || maxError < chosen->maxError())
            chosen = sample;
    }
    return chosen;
}

} // namespace SendspinKit
