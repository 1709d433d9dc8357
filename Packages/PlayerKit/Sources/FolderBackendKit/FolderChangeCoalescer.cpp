/*
 * Keeps a pending due time, the last delivery and an overflow flag, which take() reports and
 * clears.
 */
#include "FolderBackendKit/FolderChangeCoalescer.h"

namespace FolderBackendKit {

// A negative latency counts as zero, so every batch falls due at once.
FolderChangeCoalescer::FolderChangeCoalescer(std::chrono::nanoseconds latency)
    : latency_(std::max(latency, std::chrono::nanoseconds(0)))
{
}

void FolderChangeCoalescer::note(FolderChange change, TimePoint now)
{
    if (change == FolderChange::overflowed)
        overflowed_ = true;
    if (due_)
        return;
    // With a latency of 2 s and the last delivery at 0 s, a batch at 0.5 s is due at 2 s, and one
    // at 3 s is due at once.
    if (!lastDelivery_ || now - *lastDelivery_ >= latency_)
        due_ = now;
    else
        due_ = *lastDelivery_ + latency_;
}

std::optional<FolderChangeCoalescer::TimePoint> FolderChangeCoalescer::deadline() const
{
    return due_;
}

std::optional<FolderChange> FolderChangeCoalescer::take(TimePoint now)
{
    if (!due_ || now < *due_)
        return std::nullopt;
    due_.reset();
    lastDelivery_ = now;
    const FolderChange change = overflowed_ ? FolderChange::overflowed : FolderChange::changed;
    overflowed_ = false;
    return change;
}

} // namespace FolderBackendKit
