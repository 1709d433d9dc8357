/*
 * write stores samples into slots indexed by the running count masked to the capacity, publishing
 * the count after every chunk. copy reads a stretch, then checks the published count again to
 * prove no slot it read was rewritten.
 */
#include "AudioCore/Analyzer/VisSampleRing.h"

#include <algorithm>

namespace AudioCore {

namespace {

qsizetype roundedCapacity(qsizetype requested)
{
    // Starting at 2 sets the minimum: 1000 becomes 1024, 32768 stays.
    qsizetype capacity = 2;
    while (capacity < requested)
        capacity *= 2;
    return capacity;
}

} // namespace

VisSampleRing::VisSampleRing(qsizetype capacity)
    : capacity_(roundedCapacity(capacity)),
      mask_(capacity_ - 1),
      storage_(new std::atomic<float>[size_t(capacity_)]),
      counter_(std::make_unique<Counter>())
{
    for (qsizetype i = 0; i < capacity_; ++i)
        storage_[i].store(0.0f, std::memory_order_relaxed);
}

qint64 VisSampleRing::writeCount() const
{
    return counter_->value.load(std::memory_order_acquire);
}

void VisSampleRing::write(const float* samples, qsizetype count)
{
    if (count < 1)
        return;
    // The skipped samples advance the count without being stored.
    if (count > capacity_) {
        const qsizetype skipped = count - capacity_;
        produced_ += skipped;
        samples += skipped;
        count = capacity_;
    }
    while (count > 0) {
        // Publishing after each chunk of at most capacity / 4 keeps the unpublished writes within
        // a quarter of the ring.
        const qsizetype chunk = std::min(maxChunk(), count);
        for (qsizetype i = 0; i < chunk; ++i)
            storage_[(produced_ + i) & mask_].store(samples[i], std::memory_order_relaxed);
        produced_ += chunk;
        samples += chunk;
        count -= chunk;
        counter_->value.store(produced_, std::memory_order_release);
    }
}

bool VisSampleRing::copy(qsizetype count, qint64 end, float* destination) const
{
    const qsizetype safe = capacity_ - capacity_ / 4;
    if (count < 1 || count > safe || end < count)
        return false;
    if (counter_->value.load(std::memory_order_acquire) < end)
        return false;
    const qint64 start = end - count;
    for (qsizetype i = 0; i < count; ++i)
        destination[i] = storage_[(start + i) & mask_].load(std::memory_order_relaxed);
    // The fence keeps the slot loads ahead of the validating load. ThreadSanitizer does not model
    // fences (GCC 12 warns, -Wtsan); with atomic slots it has no race to report here.
    std::atomic_thread_fence(std::memory_order_acquire);
    // The producer's true position is at most published + capacity / 4. If published - start ≤
    // capacity - capacity / 4, that position is ≤ start + capacity, so the slot at start has not
    // been rewritten.
    return counter_->value.load(std::memory_order_acquire) - start <= safe;
}

} // namespace AudioCore
