// A single-producer, single-consumer ring of mono float samples between the engine's tap thread
// (producer) and the main thread (consumer). The only synchronisation is the write counter: the
// producer publishes it with a release store after every quarter of the ring at most, so it is
// never more than capacity / 4 samples ahead of the published count; the consumer copies a
// stretch and then checks, after an acquire fence, that the producer cannot have reached it.
//
// Slots are relaxed atomics (plain moves on x86-64 and arm64): the validated copy deliberately
// reads slots the producer may be rewriting, which atomics make defined behaviour. Writing
// allocates and locks nothing.
#pragma once

#include <QtGlobal>
#include <atomic>
#include <memory>

namespace AudioCore {

class VisSampleRing {
public:
    // Rounded up to a power of two of at least 2.
    explicit VisSampleRing(qsizetype capacity);

    qsizetype capacity() const { return capacity_; }
    qsizetype maxChunk() const { return capacity_ / 4; }
    // Samples written since creation, as published.
    qint64 writeCount() const;

    // Producer only. More than `capacity` samples: only the last `capacity` are stored, and the
    // count still grows by the full amount.
    void write(const float* samples, qsizetype count);

    // Consumer only. Copies the `count` samples that end (exclusive) at write count `end`. False
    // when they are not, or no longer, safely readable: for a count below 1 or above
    // capacity - capacity / 4, an end below the count or beyond the write count the destination is
    // untouched; when the producer overtook the copy it holds unusable data.
    bool copy(qsizetype count, qint64 end, float* destination) const;

private:
    struct alignas(64) Counter {
        std::atomic<qint64> value{0};
    };

    qsizetype capacity_;
    qsizetype mask_;
    std::unique_ptr<std::atomic<float>[]> storage_;
    std::unique_ptr<Counter> counter_; // on a cache line of its own
    qint64 produced_ = 0; // the producer's running count
};

} // namespace AudioCore
