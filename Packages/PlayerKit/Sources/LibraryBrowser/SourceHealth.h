// What the fallback policy knows about one library source: its last recorded probe result, the
// run of unreachable results, and whether a probe or a retry timer is out for it. Times are
// durations on the policy owner's monotonic time line.
#pragma once

#include "LibraryBrowser/SourceProbeOutcome.h"
#include "Support/HashCombine.h"

#include <chrono>
#include <optional>

namespace LibraryBrowser {

struct SourceHealth {
    using Duration = std::chrono::steady_clock::duration;

    std::optional<SourceProbeOutcome> outcome; // the last recorded result
    qint64 failures = 0;                       // consecutive unreachable results
    std::optional<Duration> lastProbeEnded;    // when that result was recorded
    bool isProbing = false;                    // a probe was asked for, no result recorded since
    bool hasTimer = false;                     // a retry timer was asked for and is still out

    bool isIdle() const { return !isProbing && !hasTimer; }

    friend bool operator==(const SourceHealth&, const SourceHealth&) = default;
    friend size_t qHash(const SourceHealth& h, size_t seed = 0)
    {
        const std::optional<qint64> ended = h.lastProbeEnded
            ? std::optional<qint64>(h.lastProbeEnded->count()) : std::nullopt;
        return Support::hashFields(seed, h.outcome, h.failures, ended, h.isProbing, h.hasTimer);
    }
};

} // namespace LibraryBrowser
