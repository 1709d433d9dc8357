// The watcher's latency rule, apart from any thread or descriptor: the first batch of changes
// after at least one latency of quiet (counted from the last delivery) is delivered at once;
// batches that come within the latency of the last delivery wait and become one delivery at
// that delivery + latency. One delivery is one call of the watcher's callback; it says
// `overflowed` when any batch folded into it did.
//
//   note(changed) at 0 s    -> due at 0 s   (delivered: changed)
//   note(changed) at 0.5 s  -> due at 2 s
//   note(overflowed) at 1 s -> still due at 2 s (delivered at 2 s: overflowed)
//
// Pure: time comes from the clock given to each call's caller; one thread uses it.
#pragma once

#include "FolderBackendKit/FolderChange.h"
#include "Support/Clock.h"

#include <chrono>
#include <optional>

namespace FolderBackendKit {

class FolderChangeCoalescer {
public:
    using TimePoint = Support::Clock::TimePoint;

    explicit FolderChangeCoalescer(std::chrono::nanoseconds latency);

    // A batch of changes arrived at `now`.
    void note(FolderChange change, TimePoint now);

    // When the pending delivery falls due; none when nothing is pending.
    std::optional<TimePoint> deadline() const;

    // The delivery due at `now`, if any; it counts as made at `now`.
    std::optional<FolderChange> take(TimePoint now);

private:
    std::chrono::nanoseconds latency_;
    std::optional<TimePoint> lastDelivery_;
    std::optional<TimePoint> due_;
    bool overflowed_ = false;
};

} // namespace FolderBackendKit
