// The time exchanges of one burst, in the order they finished. Only the best of them reaches the
// filter: the one with the smallest positive maxError, the earliest on a tie.
#pragma once

#include "SendspinKit/Clock/SendspinClockSample.h"

#include <QList>

#include <optional>

namespace SendspinKit {

struct SendspinClockBurst {
    static constexpr qsizetype defaultSize = 8;

    qsizetype size = defaultSize;
    QList<SendspinClockSample> samples;

    SendspinClockBurst() = default;
    explicit SendspinClockBurst(qsizetype size) : size(size) {}

    // Appends while fewer than `size` samples are held; a sample beyond that is dropped.
    void add(const SendspinClockSample& sample);
    bool isComplete() const { return samples.size() >= size; }
    // None when no sample has a round trip of at least 2 µs (a positive maxError).
    std::optional<SendspinClockSample> best() const;

    bool operator==(const SendspinClockBurst&) const = default;
};

} // namespace SendspinKit
