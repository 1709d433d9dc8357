// The generation guard of every asynchronous load kept in a field: starting a newer load cancels
// the older one, and a result is applied only while its generation is still current, so the
// newest request wins whatever order the loads finish in.
//
//   auto ticket = skinLoads_.begin();            // generation + 1, the previous load cancelled
//   auto reading = readSkin(path, ticket.token);
//   Skin skin = co_await std::move(reading);
//   if (!skinLoads_.isCurrent(ticket)) co_return; // a newer load started meanwhile
//   apply(skin);
//
// (HeaderExamplesTests.cpp compiles this example.)
//
// Threads: the owner's thread only (the tokens may be checked anywhere).
#pragma once

#include "Support/CancellationSource.h"
#include "Support/CancellationToken.h"

#include <cstdint>

namespace Support {

class LatestOnly {
public:
    struct Ticket {
        std::int64_t generation;
        CancellationToken token; // cancelled when a newer load begins or on invalidate()
    };

    LatestOnly() = default;
    // Cancels the load in progress.
    ~LatestOnly();
    LatestOnly(const LatestOnly&) = delete;
    LatestOnly& operator=(const LatestOnly&) = delete;

    // Adds 1 to the generation, cancels the previous load's token and returns the new load's.
    Ticket begin();

    // Makes every load stale and cancels the one in progress, without starting another.
    void invalidate();

    bool isCurrent(const Ticket& ticket) const { return ticket.generation == generation_; }

    // Starts at 0; the number of begin() and invalidate() calls so far.
    std::int64_t generation() const { return generation_; }

private:
    std::int64_t generation_ = 0;
    CancellationSource source_;
};

} // namespace Support
