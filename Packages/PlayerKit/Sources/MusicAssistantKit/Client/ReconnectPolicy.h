// The back-off schedule of the reconnect loop: the delay before attempt n is the n-th step
// (counting from 1), or the cap beyond the list; never more than the cap before the jitter,
// which multiplies it by a random factor within 1 ± jitter.
#pragma once

#include <QList>

#include <chrono>
#include <cstdint>
#include <functional>

namespace MusicAssistantKit {

struct ReconnectPolicy {
    using Duration = std::chrono::nanoseconds;
    // Gives uniform integers k in [0, 2^53], both ends included.
    using RandomSource = std::function<std::uint64_t()>;

    static constexpr std::uint64_t randomRange = std::uint64_t(1) << 53;

    QList<Duration> steps;
    Duration cap{};
    double jitter = 0;

    // Steps 1, 2, 4, 8, 16 s; cap 30 s; jitter 0.2.
    static ReconnectPolicy defaultPolicy();

    // The delay before attempt `attempt`, drawing from the system's random source.
    Duration delay(qint64 attempt) const;
    Duration delay(qint64 attempt, const RandomSource& random) const;

    friend bool operator==(const ReconnectPolicy&, const ReconnectPolicy&) = default;
};

size_t qHash(const ReconnectPolicy& policy, size_t seed = 0);

} // namespace MusicAssistantKit
