// Probes made from an operation: each call runs the operation once and maps how it ended to a
// SourceProbeOutcome. A probe never throws, retries, times out or caches; a time limit belongs
// inside the operation.
#pragma once

#include "LibraryBrowser/SourceProbeOutcome.h"
#include "Support/CancellationToken.h"

#include <QCoroTask>

#include <functional>

namespace LibraryBrowser {

struct SourceProbes {
    using Operation = std::function<QCoro::Task<void>(Support::CancellationToken)>;
    using Probe = std::function<QCoro::Task<SourceProbeOutcome>(Support::CancellationToken)>;

    // Normal end: reachable. MusicBackendError notConfigured(m): notConfigured(m). Any other
    // MusicBackendError: unreachable with its description. Any other error (a cancellation
    // too): unreachable with the error's sentence. The probe keeps the operation alive.
    static Probe checking(Operation operation);
};

} // namespace LibraryBrowser
