// Tuning of progressive reads: how far past the available prefix a read still waits, the budget
// and granularity of range fetches, and how much to hold before playback starts.
#pragma once

#include <QtGlobal>
#include <optional>

namespace AudioCore {

struct ProgressiveReadPolicy {
    qint64 waitWindowBytes = 4'194'304;
    qint64 maxSideFetchBytes = 8'388'608;
    qint64 sideFetchGranularity = 65'536;
    double prerollSeconds = 2.0;
    qint64 minimumPrerollBytes = 262'144;
    // A transfer whose available prefix has not grown for this long has stalled: the read or
    // preroll wait gives up with a read error instead of waiting forever.
    double stallTimeoutSeconds = 30.0;

    // Bytes to have before playback starts: the data rate (192 kbit/s when unknown) times
    // prerollSeconds, at least minimumPrerollBytes, at most the file's size.
    qint64 prerollBytes(std::optional<int> bitrateKbps, qint64 finalSize) const;
};

} // namespace AudioCore
