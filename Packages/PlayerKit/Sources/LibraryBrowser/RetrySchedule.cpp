/*
 * Holds the default back-off values, the delay lookup and a hash over every field.
 */
#include "LibraryBrowser/RetrySchedule.h"

#include "Support/HashCombine.h"

#include <algorithm>

namespace LibraryBrowser {

using namespace std::chrono_literals;

RetrySchedule RetrySchedule::defaultSchedule()
{
    return RetrySchedule{{5s, 10s, 20s, 40s, 80s, 160s}, 300s, 5s};
}

RetrySchedule::Duration RetrySchedule::delay(qint64 afterFailures) const
{
    // A count below 1 counts as 1. With the default schedule, delay(3) is 20 s, and delay(7) runs
    // past the six steps and gives the 300 s cap.
    const qint64 k = std::max<qint64>(afterFailures, 1);
    if (k <= qint64(steps.size()))
        return std::min(steps[size_t(k - 1)], cap);
    return cap;
}

size_t qHash(const RetrySchedule& s, size_t seed)
{
    // Steps hash in order, then cap and spacing, as the defaulted == compares them.
    for (const RetrySchedule::Duration& step : s.steps)
        seed = Support::hashCombine(seed, ::qHash(qint64(step.count())));
    return Support::hashFields(seed, qint64(s.cap.count()), qint64(s.minimumSpacing.count()));
}

} // namespace LibraryBrowser
