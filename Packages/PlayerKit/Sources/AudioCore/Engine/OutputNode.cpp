/*
 * Reports the output's format and latency by asking the backend on each call.
 */
#include "AudioCore/Engine/OutputNode.h"

#include "AudioCore/Engine/OutputBackend.h"

#include <cmath>

namespace AudioCore {

AudioFormat OutputNode::outputFormat(int bus) const
{
    if (bus != 0)
        return {0, 0};
    const double rate = backend_.deviceSampleRate();
    // A NaN, infinite or non-positive device rate is reported as 0; other buses get 0 rate and 0
    // channels.
    return {std::isfinite(rate) && rate > 0 ? rate : 0, 2};
}

double OutputNode::presentationLatency() const
{
    return backend_.presentationLatency();
}

} // namespace AudioCore
