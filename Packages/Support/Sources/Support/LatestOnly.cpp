/*
 * Each begin() or invalidate() bumps the generation and cancels the current source.
 */
#include "Support/LatestOnly.h"

namespace Support {

LatestOnly::~LatestOnly()
{
    source_.cancel();
}

LatestOnly::Ticket LatestOnly::begin()
{
    ++generation_;
    source_.cancel();
    // A cancelled source stays cancelled, so the new load gets a fresh one.
    source_ = CancellationSource();
    return Ticket{generation_, source_.token()};
}

void LatestOnly::invalidate()
{
    ++generation_;
    source_.cancel();
}

} // namespace Support
