// Turns the bytes of one timed stream chunk (interleaved little-endian signed 16/24/32-bit PCM)
// into a two-channel float buffer at the player node's rate. Mono goes to both channels; channels
// after the second are ignored. When the stream's rate differs from the node's, one libswresample
// context converts the chunks as one continuous signal: it is never flushed between chunks, so
// its filter keeps its history and holds back a few frames for the next chunk (its delay is not
// compensated). reset() forgets that history at a discontinuity.
//
// Main thread only, by the player's stream session.
#pragma once

#include "AudioCore/Engine/AudioFormat.h"
#include "AudioCore/Stream/StreamFormat.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdint>
#include <memory>

struct SwrContext;

namespace AudioCore {

class PcmBuffer;

class PCMStreamDecoder {
public:
    // Stream rates outside this range and more channels are refused: they come from a server.
    static constexpr double minimumRate = 1000;
    static constexpr double maximumRate = 768'000;
    static constexpr int maximumChannels = 64;

    // Absent for an unsupported format (bit depth other than 16, 24, 32; no channels or more
    // than 64; a rate that is not finite or outside 1,000...768,000 Hz), a node rate the engine
    // cannot use, or two different rates that libswresample cannot convert between.
    static std::unique_ptr<PCMStreamDecoder> make(const StreamFormat& format, double nodeRate);

    ~PCMStreamDecoder();
    PCMStreamDecoder(const PCMStreamDecoder&) = delete;
    PCMStreamDecoder& operator=(const PCMStreamDecoder&) = delete;

    // The chunk's frames less `dropLeading` at the start, plus `duplicateLast` copies of its last
    // frame, in outputFormat(). Absent when no whole frame is left, nothing came out of the
    // resampler (it may hold back all of a tiny chunk) or the resampler failed.
    std::shared_ptr<PcmBuffer> decode(const QByteArray& pcm, int64_t dropLeading,
                                      int64_t duplicateLast);

    // Drops what the resampler holds and its filter history. False when libswresample could not
    // set the resampler up again: decode() refuses every chunk from then on (buffers at the
    // stream's rate would play at the wrong speed).
    bool reset();

    const StreamFormat& format() const { return format_; }
    double nodeRate() const { return outputFormat_.sampleRate; }
    const AudioFormat& sourceFormat() const { return sourceFormat_; }
    const AudioFormat& outputFormat() const { return outputFormat_; }
    bool hasResampler() const { return resampler_ != nullptr; }
    // The resampled buffer's capacity for `frames` stream frames: ceil(nodeRate ÷ rate × frames)
    // plus 1024 frames of headroom for what the resampler releases.
    quint32 outputCapacity(int64_t frames) const;

private:
    PCMStreamDecoder(const StreamFormat& format, AudioFormat source, AudioFormat output);

    StreamFormat format_;
    AudioFormat sourceFormat_;
    AudioFormat outputFormat_;
    SwrContext* resampler_ = nullptr;
    bool resamplerFailed_ = false;
};

} // namespace AudioCore
