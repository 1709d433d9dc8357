// The allocator's terms for this long-running process, set once at the start of main.
//
// glibc raises its mmap threshold to the largest block freed so far (up to 32 MiB) and lets every
// thread's arena keep free memory at its top up to twice that. One hostile skin read on a worker
// (a sheet declaring 4096 x 2048 pixels, members inflating to 8 MiB each) therefore leaves each
// worker arena holding tens of megabytes for the rest of the session, and switching skins walks
// the pool's threads until every arena does. Fixed terms keep blocks of `mmapThresholdBytes` and
// more out of the arenas (they go back to the system when freed) and trim an arena's top once it
// passes `trimThresholdBytes`; smaller blocks, which is what a real skin, a cover or a decoded
// chunk of audio is made of, come from the arenas as before. What those small blocks leave free
// between live ones stays in the arenas' bins until `releaseFreeMemory` hands it back, which the
// player does once a skin is applied or refused (a skin of many cursor frames frees thousands).
#pragma once

#include <cstddef>

namespace Tavlen::AllocatorPolicy {

constexpr std::size_t mmapThresholdBytes = std::size_t(1) << 20;
constexpr std::size_t trimThresholdBytes = std::size_t(4) << 20;

// Fixes both thresholds; false where the allocator refused either (under a sanitizer's
// allocator the terms do not apply and the call changes nothing).
bool apply();

// Gives the free pages of every arena back to the system once they pass `trimThresholdBytes`
// twice over (below that, handing them back costs more than it saves).
void releaseFreeMemory();

} // namespace Tavlen::AllocatorPolicy
