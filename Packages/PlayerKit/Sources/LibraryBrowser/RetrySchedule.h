// The back-off of the fallback's retry probes: a delay per count of consecutive failures, capped,
// and the least time between the end of one probe of a source and the start of the next.
#pragma once

#include <QtGlobal>

#include <chrono>
#include <vector>

namespace LibraryBrowser {

struct RetrySchedule {
    using Duration = std::chrono::steady_clock::duration;

    std::vector<Duration> steps; // the delay after the 1st, 2nd, … consecutive failure
    Duration cap{};              // bound of every delay; the delay once failures outrun steps
    Duration minimumSpacing{};   // least time from one probe's result to the next probe

    // 5, 10, 20, 40, 80, 160 s; cap 300 s; spacing 5 s.
    static RetrySchedule defaultSchedule();

    // The delay after `afterFailures` consecutive failures (0 counts as 1), never above cap.
    Duration delay(qint64 afterFailures) const;

    friend bool operator==(const RetrySchedule&, const RetrySchedule&) = default;
};

size_t qHash(const RetrySchedule& schedule, size_t seed = 0);

} // namespace LibraryBrowser
