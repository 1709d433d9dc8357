// The back-off between the connections of a Sendspin session: the steps in order, then the
// cap, each varied by up to ± jitter of itself (applied after the cap, so a delay may exceed it).
#pragma once

#include "MusicAssistantKit/Client/ReconnectPolicy.h"

#include <QList>

#include <chrono>

namespace SendspinKit {

struct SendspinReconnectPolicy {
    QList<std::chrono::milliseconds> steps;
    std::chrono::milliseconds cap{0};
    double jitter = 0; // fraction of a wait

    // 1, 2, 5 and 10 s, then 30 s, jitter 0.2.
    static const SendspinReconnectPolicy& standard();

    // The delay before attempt `attempts` (counting from 1; 0 or less, or beyond the steps,
    // gives the cap), drawing from the system's random source.
    std::chrono::nanoseconds delay(qint64 attempts) const;
    std::chrono::nanoseconds delay(qint64 attempts,
                                   const MusicAssistantKit::ReconnectPolicy::RandomSource& random) const;

    bool operator==(const SendspinReconnectPolicy&) const = default;
};

size_t qHash(const SendspinReconnectPolicy& policy, size_t seed = 0);

} // namespace SendspinKit
