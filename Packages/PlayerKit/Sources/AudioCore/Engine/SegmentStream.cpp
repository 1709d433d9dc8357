/*
 * Carries one segment from the worker to the render thread. fill() builds the decoder and the ring
 * on first use. It then alternates between writing staged frames into the ring and asking the
 * decoder for more, and it stops when the ring is full, on cancel, or at the end. At the end it
 * records the length and the failure and sets finished_. deliverLength() then hands that length to
 * the handler once.
 */
#include "AudioCore/Engine/SegmentStream.h"

#include "AudioCore/Engine/SampleRing.h"
#include "AudioCore/Engine/SegmentDecoder.h"

#include <unistd.h>

namespace AudioCore {

SegmentStream::SegmentStream(int descriptor, const AVInputFormat* format, int streamIndex, qint64 startFrame,
                             qint64 frameCount, double nodeRate, PlayerNode::LengthHandler lengthHandler)
    : descriptor_(descriptor),
      format_(format),
      streamIndex_(streamIndex),
      startFrame_(startFrame),
      frameCount_(frameCount),
      nodeRate_(nodeRate),
      lengthHandler_(std::move(lengthHandler))
{
}

SegmentStream::~SegmentStream()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

bool SegmentStream::fill()
{
    if (!wantsDecoding())
        return false;
    if (!decoder_) {
        // The descriptor moves into the decoder and descriptor_ becomes -1, so the destructor no
        // longer closes it.
        decoder_ = std::make_unique<SegmentDecoder>(std::exchange(descriptor_, -1), format_, streamIndex_,
                                                    startFrame_, frameCount_, nodeRate_);
        // One second of frames at the node rate, for example 44100 at 44.1 kHz; a rate of zero or
        // less falls back to 48000.
        ownedRing_ = std::make_unique<SampleRing>(qint64(nodeRate_ > 0 ? nodeRate_ : 48000));
        // The release store publishes the fully built ring to the render thread's acquire load in
        // ring().
        ring_.store(ownedRing_.get(), std::memory_order_release);
    }
    bool moved = false;
    SampleRing& ring = *ownedRing_;
    while (!isCancelled()) {
        const qsizetype staged = qsizetype(stagedLeft_.size()) - stagedOffset_;
        if (staged > 0) {
            const qint64 written = ring.write(stagedLeft_.data() + stagedOffset_, stagedRight_.data() + stagedOffset_,
                                              staged);
            stagedOffset_ += written;
            moved = moved || written > 0;
            // After a partial write the unwritten frames stay staged from stagedOffset_ for the
            // next fill().
            if (written < staged)
                return moved; // the ring is full
            continue;
        }
        stagedLeft_.clear();
        stagedRight_.clear();
        stagedOffset_ = 0;
        // Reached only once every staged frame is in the ring, so finished_ means the ring holds
        // all the segment plays.
        if (decoderDone_) {
            length_ = {decoder_->fileFramesRead(), decoder_->nodeFramesProduced(), !decoder_->failure().isEmpty()};
            failure_ = decoder_->failure();
            decoder_.reset();
            // The release store makes length_ and failure_ visible to any thread that sees
            // isFinished() true.
            finished_.store(true, std::memory_order_release);
            return true;
        }
        // The final frames appended with the false answer are still staged and written before the
        // segment finishes.
        decoderDone_ = !decoder_->decodeMore(stagedLeft_, stagedRight_);
        moved = true;
    }
    return moved;
}

void SegmentStream::deliverLength()
{
    // The exchange delivers at most once, even over repeated calls.
    if (!isFinished() || lengthDelivered_.exchange(true))
        return;
    if (lengthHandler_)
        lengthHandler_(length_);
}

} // namespace AudioCore
