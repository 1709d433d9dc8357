// The process's physical memory footprint in whole MiB: the resident set now (VmRSS) and its
// peak over the process's life (VmHWM), both read from /proc/self/status. The corpus watchdog
// compares `current` with its limit; records carry `lifetimeMax`.
//
// mebibytes() is called from the run's thread and the watchdog at once, so it uses only plain
// open/read into a local buffer: no shared state, no allocation.
#pragma once

#include <QtGlobal>

namespace SkinKit {

struct ProcessFootprint {
    qint64 current = 0;     // MiB
    qint64 lifetimeMax = 0; // MiB

    bool operator==(const ProcessFootprint&) const = default;

    // Both 0 when /proc/self/status cannot be read.
    static ProcessFootprint mebibytes();
};

} // namespace SkinKit
