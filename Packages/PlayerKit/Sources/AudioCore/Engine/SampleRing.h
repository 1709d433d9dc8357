// A single-producer single-consumer ring of stereo float frames: the decode worker writes, the
// render thread reads. Allocated once, by the writer's side; reading and writing never allocate
// or lock.
#pragma once

#include <QtGlobal>
#include <atomic>
#include <vector>

namespace AudioCore {

class SampleRing {
public:
    // Rounded up to a power of two.
    explicit SampleRing(qint64 minimumFrames);

    qint64 capacity() const { return capacity_; }
    // Writer.
    qint64 writable() const;
    qint64 write(const float* left, const float* right, qint64 frames);
    // Reader.
    qint64 readable() const;
    qint64 read(float* left, float* right, qint64 frames);

private:
    qint64 capacity_;
    qint64 mask_;
    std::vector<float> left_;
    std::vector<float> right_;
    std::atomic<qint64> written_{0};
    std::atomic<qint64> read_{0};
};

} // namespace AudioCore
