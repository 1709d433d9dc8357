// The clock synchronisation of one connection: the filter, fed one sample per finished burst,
// and the counts that say when the clock is trusted.
//
//     not converged ──(second accepted sample)──▶ converged ──reset()──▶ not converged
//
// A plain value; the session owns one and resets it after every connection.
#pragma once

#include "SendspinKit/Clock/SendspinClockBurst.h"
#include "SendspinKit/Clock/SendspinTimeFilter.h"

namespace SendspinKit {

struct SendspinClockState {
    SendspinTimeFilter filter;
    int acceptedSamples = 0;
    int finishedBursts = 0;

    // Two accepted samples (so at least two bursts that each gave one).
    bool isConverged() const { return acceptedSamples >= 2 && finishedBursts >= 1; }
    // Feeds the burst's best sample, if any, to the filter; counts it as accepted when the
    // filter took it. The burst counts as finished in every case.
    void finish(const SendspinClockBurst& burst);
    // The filter back to no sample, both counts to 0.
    void reset();
};

} // namespace SendspinKit
