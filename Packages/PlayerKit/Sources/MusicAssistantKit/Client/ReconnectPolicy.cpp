/*
 * Picks the step for an attempt, or the cap beyond the list, then scales it by a jitter factor
 * drawn from an injectable random source. The one-argument delay draws from the system generator,
 * and hashing covers the same fields as the defaulted equality.
 */
#include "MusicAssistantKit/Client/ReconnectPolicy.h"

#include "Support/HashCombine.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace MusicAssistantKit {

using namespace std::chrono_literals;

ReconnectPolicy ReconnectPolicy::defaultPolicy()
{
    return ReconnectPolicy{{1s, 2s, 4s, 8s, 16s}, 30s, 0.2};
}

ReconnectPolicy::Duration ReconnectPolicy::delay(qint64 attempt) const
{
    // bounded(n) yields [0, n), so passing randomRange + 1 gives [0, 2^53] with both ends
    // included.
    return delay(attempt, [] { return QRandomGenerator::system()->bounded(quint64(randomRange + 1)); });
}

ReconnectPolicy::Duration ReconnectPolicy::delay(qint64 attempt, const RandomSource& random) const
{
    // Attempt 3 takes steps[2] = 4 s; attempt 0, negative or 6 with the default list takes the 30
    // s cap.
    const Duration base = (attempt >= 1 && attempt <= steps.size()) ? steps[attempt - 1] : cap;
    using Seconds = std::chrono::duration<double>;
    double seconds = std::min(Seconds(base).count(), Seconds(cap).count());
    if (jitter > 0) {
        // Clamping guards a source that returns past the range. With jitter 0.2, k = 0 gives r =
        // -0.2 and 4 s becomes 3.2 s; k = randomRange/2 gives 4 s; k = randomRange gives 4.8 s.
        const double k = double(std::min(random(), randomRange));
        const double r = jitter * (2.0 * k / double(randomRange) - 1.0);
        seconds *= 1.0 + r;
    }
    // NaN, infinity or a non-positive result, for example from a negative step or jitter above 1,
    // gives a zero delay.
    if (!std::isfinite(seconds) || seconds <= 0)
        return Duration::zero();
    return std::chrono::duration_cast<Duration>(Seconds(seconds));
}

size_t qHash(const ReconnectPolicy& policy, size_t seed)
{
    size_t hash = seed;
    for (const auto& step : policy.steps)
        hash = Support::hashCombine(hash, ::qHash(qint64(step.count())));
    return Support::hashFields(hash, qint64(policy.cap.count()), policy.jitter);
}

} // namespace MusicAssistantKit
