// One scheduled file segment on its way from the decode worker to the render thread: the
// decoder (made on the worker), the ring of about one second of node-rate frames it fills
// (allocated by the worker), and the segment's exact length once the decoder has reached its
// end. The render thread reads the ring and, when it retires the segment, cancels further
// decoding; the callback thread delivers the length.
#pragma once

#include "AudioCore/Engine/PlayerNode.h"

#include <QByteArray>
#include <atomic>
#include <memory>
#include <vector>

struct AVInputFormat;

namespace AudioCore {

class SampleRing;
class SegmentDecoder;

class SegmentStream {
public:
    // Takes ownership of `descriptor`.
    SegmentStream(int descriptor, const AVInputFormat* format, int streamIndex, qint64 startFrame,
                  qint64 frameCount, double nodeRate, PlayerNode::LengthHandler lengthHandler);
    ~SegmentStream();
    SegmentStream(const SegmentStream&) = delete;
    SegmentStream& operator=(const SegmentStream&) = delete;

    // Worker: decodes until the ring is full or the segment has ended. True when it moved on.
    bool fill();
    bool wantsDecoding() const { return !isFinished() && !isCancelled(); }
    const QByteArray& failure() const { return failure_; }

    // Render thread: absent until the worker has allocated it.
    SampleRing* ring() const { return ring_.load(std::memory_order_acquire); }
    // Everything the segment plays is in the ring.
    bool isFinished() const { return finished_.load(std::memory_order_acquire); }
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    // Callback thread: hands the length to the handler, once, when it is known.
    void deliverLength();

private:
    int descriptor_;
    const AVInputFormat* format_;
    int streamIndex_;
    qint64 startFrame_;
    qint64 frameCount_;
    double nodeRate_;
    PlayerNode::LengthHandler lengthHandler_;

    std::unique_ptr<SegmentDecoder> decoder_;
    std::unique_ptr<SampleRing> ownedRing_;
    std::atomic<SampleRing*> ring_{nullptr};
    std::vector<float> stagedLeft_;
    std::vector<float> stagedRight_;
    qsizetype stagedOffset_ = 0;
    bool decoderDone_ = false;
    QByteArray failure_;
    SegmentLength length_;
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> lengthDelivered_{false};
};

} // namespace AudioCore
