/*
 * Checks a server's stream format once in make(), then turns each chunk's interleaved integer
 * samples into planar stereo floats, through one long-lived libswresample context when the stream
 * and node rates differ. decode() applies the drift corrector's drop and duplicate counts before
 * any resampling. reset() clears what the context buffers; if re-initialisation fails,
 * resamplerFailed_ latches and decode() refuses every later chunk.
 */
#include "AudioCore/Stream/PCMStreamDecoder.h"

#include "AudioCore/Engine/PcmBuffer.h"
#include "AudioCore/Import/FFmpegLog.h"
#include "Support/CheckedNumbers.h"

#include <cmath>
#include <limits>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace AudioCore {

namespace {

// Scales one little-endian sample to about −1...1; make() admits only 16, 24 and 32 bits, so the
// default branch reads 32.
float sampleAt(const uchar* bytes, int bitDepth)
{
    switch (bitDepth) {
    case 16:
        // Passing through uint16_t then int16_t sign-extends: bytes 00 80 give −32,768, so −1.0.
        return float(int16_t(uint16_t(bytes[0] | bytes[1] << 8))) / 32768.0f;
    case 24: {
        // The bytes fill the word's top 24 bits and the arithmetic shift by 8 sign-extends them:
        // bytes 00 00 80 give −8,388,608, so −1.0.
        const int32_t value = int32_t(uint32_t(bytes[0]) << 8 | uint32_t(bytes[1]) << 16
                                      | uint32_t(bytes[2]) << 24)
            >> 8;
        return float(value) / 8388608.0f;
    }
    default: {
        const int32_t value = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8
                                      | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
        return float(double(value) / 2147483648.0);
    }
    }
}

SwrContext* makeResampler(double inputRate, double outputRate)
{
    // libswresample takes whole hertz; a rate that does not round into 1...INT_MAX yields no
    // context.
    const auto input = Support::roundedInt<int>(inputRate, 1, std::numeric_limits<int>::max());
    const auto output = Support::roundedInt<int>(outputRate, 1, std::numeric_limits<int>::max());
    if (!input || !output)
        return nullptr;
    // The resampler logs through FFmpeg from its first call: into the log category, not onto
    // standard error.
    FFmpegLog::install();
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* resampler = nullptr;
    if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_FLTP, *output, &stereo,
                            AV_SAMPLE_FMT_FLTP, *input, 0, nullptr)
            < 0
        || swr_init(resampler) < 0)
        FFmpegLog::freeResampler(&resampler);
    return resampler;
}

} // namespace

std::unique_ptr<PCMStreamDecoder> PCMStreamDecoder::make(const StreamFormat& format,
                                                         double nodeRate)
{
    const bool supportedDepth = format.bitDepth == 16 || format.bitDepth == 24
        || format.bitDepth == 32;
    if (!supportedDepth || format.channels < 1 || format.channels > maximumChannels
        || !std::isfinite(format.sampleRate) || format.sampleRate < minimumRate
        || format.sampleRate > maximumRate)
        return nullptr;
    // Both formats are two-channel, since decode() writes exactly two planes whatever the stream's
    // channel count.
    const std::optional<AudioFormat> source = AudioFormat::standard(format.sampleRate, 2);
    const std::optional<AudioFormat> output = AudioFormat::standard(nodeRate, 2);
    if (!source || !output)
        return nullptr;
    std::unique_ptr<PCMStreamDecoder> decoder(new PCMStreamDecoder(format, *source, *output));
    if (source->sampleRate != output->sampleRate) {
        decoder->resampler_ = makeResampler(source->sampleRate, output->sampleRate);
        if (!decoder->resampler_)
            return nullptr; // buffers at the stream's rate would play at the wrong speed
    }
    return decoder;
}

PCMStreamDecoder::PCMStreamDecoder(const StreamFormat& format, AudioFormat source,
                                   AudioFormat output)
    : format_(format), sourceFormat_(source), outputFormat_(output)
{
}

PCMStreamDecoder::~PCMStreamDecoder()
{
    FFmpegLog::freeResampler(&resampler_);
}

quint32 PCMStreamDecoder::outputCapacity(int64_t frames) const
{
    // Example: 1,000 frames from 44,100 into 48,000 Hz: ceil(1,088.4) = 1,089, plus 1,024 gives
    // 2,113.
    const double converted = std::ceil(outputFormat_.sampleRate / format_.sampleRate * double(frames));
    return Support::checkedInt<quint32>(converted + 1024.0).value_or(0);
}

std::shared_ptr<PcmBuffer> PCMStreamDecoder::decode(const QByteArray& pcm, int64_t dropLeading,
                                                    int64_t duplicateLast)
{
    const int64_t frames = format_.frameCount(pcm);
    // Negative counts mean no correction, and dropping is capped at the chunk's frames.
    const int64_t skip = dropLeading <= 0 ? 0 : std::min(dropLeading, frames);
    const int64_t kept = frames - skip;
    if (kept < 1 || resamplerFailed_)
        return nullptr;
    const int64_t repeat = std::max<int64_t>(duplicateLast, 0);
    if (repeat > int64_t(std::numeric_limits<quint32>::max()) - kept)
        return nullptr;
    const auto total = quint32(kept + repeat);

    const std::shared_ptr<PcmBuffer> source = PcmBuffer::make(sourceFormat_, total);
    if (!source)
        return nullptr;
    source->setFrameLength(total);
    float* left = source->channelData(0);
    float* right = source->channelData(1);
    const int64_t frameBytes = format_.bytesPerFrame();
    const int sampleBytes = format_.bitDepth / 8;
    const auto* bytes = reinterpret_cast<const uchar*>(pcm.constData());
    // Stepping by the whole interleaved frame skips channels after the second; mono copies its
    // sample to the right plane.
    for (int64_t i = 0; i < kept; ++i) {
        const uchar* frame = bytes + (skip + i) * frameBytes;
        left[i] = sampleAt(frame, format_.bitDepth);
        right[i] = format_.channels > 1 ? sampleAt(frame + sampleBytes, format_.bitDepth) : left[i];
    }
    // kept is at least 1 here. Example: 480 frames, dropLeading 2, duplicateLast 1: 478 read plus
    // one copy, 479 in all.
    std::fill(left + kept, left + total, left[kept - 1]);
    std::fill(right + kept, right + total, right[kept - 1]);
    if (!resampler_)
        return source;

    const std::shared_ptr<PcmBuffer> output = PcmBuffer::make(outputFormat_, outputCapacity(total));
    if (!output)
        return nullptr;
    uint8_t* out[2] = {reinterpret_cast<uint8_t*>(output->channelData(0)),
                       reinterpret_cast<uint8_t*>(output->channelData(1))};
    const uint8_t* in[2] = {reinterpret_cast<const uint8_t*>(left),
                            reinterpret_cast<const uint8_t*>(right)};
    // No flush between chunks: the context may keep some of this chunk's frames for the next call,
    // so fewer frames than the ratio predicts, or none, come out.
    const int produced = swr_convert(resampler_, out, int(output->frameCapacity()), in, int(total));
    if (produced <= 0)
        return nullptr;
    output->setFrameLength(quint32(produced));
    return output;
}

bool PCMStreamDecoder::reset()
{
    // Without a resampler nothing is buffered; the result only reports an earlier failure.
    if (!resampler_ || resamplerFailed_)
        return !resamplerFailed_;
    // Close and re-init discard buffered frames and filter history while keeping the configured
    // rates.
    swr_close(resampler_);
    if (swr_init(resampler_) < 0)
        resamplerFailed_ = true;
    return !resamplerFailed_;
}

} // namespace AudioCore
