// The back-off between the connections of a Sendspin session: the steps in order, then the
// cap, each varied by up to ± jitter of itself.
#pragma once

#include <QList>

#include <chrono>

namespace SendspinKit {

struct SendspinReconnectPolicy {
    QList<std::chrono::milliseconds> steps;
    std::chrono::milliseconds cap{0};
    double jitter = 0; // fraction of a wait

    // 1, 2, 5 and 10 s, then 30 s, jitter 0.2.
    static const SendspinReconnectPolicy& standard();

    bool operator==(const SendspinReconnectPolicy&) const = default;
};

} // namespace SendspinKit
