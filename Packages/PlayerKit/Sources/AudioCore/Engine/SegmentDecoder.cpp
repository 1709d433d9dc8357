/*
 * Decodes one segment of an audio file, read through a descriptor, into planar float frames at the
 * node's rate, one channel copied to both sides for mono and two for everything else. State opens
 * the demuxer and decoder, seeks near startFrame, then step() reads packets and takeFrame() skips
 * what lies before the start and stops at frameLimit, sending the rest through the resampler into
 * pending buffers. decodeMore() hands pending frames to the caller but keeps holdBackFrames back
 * until the end, when finish() pads or trims them to the exact node-frame count for the file
 * frames read. Errors end the segment through fail() or failHere() and are reported by failure().
 */
#include "AudioCore/Engine/SegmentDecoder.h"

#include "AudioCore/Import/DemuxerInput.h"
#include "AudioCore/Import/DescriptorReader.h"
#include "AudioCore/Import/FFmpegLog.h"
#include "AudioCore/Player/GaplessScheduler.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace AudioCore {

namespace {

// Size of the demuxer's read buffer, passed to DemuxerInput::prepare.
constexpr int ioBufferBytes = 64 * 1024;
// Converted frames kept back until the segment's end, so its exact length can still be set by
// trimming: more than the resampler can overshoot.
constexpr qsizetype holdBackFrames = 256;
// Consecutive decode or send failures tolerated; any frame received resets the count.
constexpr int maximumDecodeErrors = 64;

// Turns an FFmpeg error code into text for the failure messages.
QByteArray ffmpegText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return QByteArray(text);
}

// Timestamps and frame positions come from the file: their sums and differences stop at the
// ends of the range instead of overflowing.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // Only a positive b can overflow upward, so its sign picks which end to stop at.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

qint64 saturatingSub(qint64 a, qint64 b)
{
    qint64 difference = 0;
    // Subtracting a negative b is what overflows upward.
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return difference;
}

// NaN and infinity become 0, both before the resampler and in its output, so they never reach the
// pending frames.
template <typename Sample>
void zeroNonFinite(Sample* samples, qsizetype count)
{
    for (qsizetype index = 0; index < count; ++index) {
        if (!std::isfinite(samples[index]))
            samples[index] = 0;
    }
}

} // namespace

// Owns every FFmpeg object of one segment together with its counters; only SegmentDecoder's
// methods drive it.
struct SegmentDecoder::State {
    explicit State(int descriptor) : file(descriptor) {}

    DescriptorReader file; // declared first: outlives the demuxer that reads through it
    DemuxerInput input;
    AVFormatContext* format = nullptr; // input's, once open
    int stream = -1;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    // What the resampler was set up for: a frame that differs in any of these gets a new one.
    AVChannelLayout resamplerLayout{};
    int resamplerFormat = -1;
    int resamplerRate = 0;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;

    // The codec's rate at open; all file-frame positions and frameLimit count at this rate.
    double fileRate = 0;
    double nodeRate = 0;
    qint64 startFrame = 0;
    // File frames the segment may take; fileFramesRead counts those taken so far.
    qint64 frameLimit = 0;
    qint64 fileFramesRead = 0;
    qint64 cursor = -1; // file frame of the next decoded sample; -1 until the first frame
    bool mono = false;
    // Set by fail() or finish(); once set, step() is no longer called.
    bool ended = false;
    // Set after the read end, when a null packet has been sent; the decoder's next EAGAIN then
    // ends the segment.
    bool flushingDecoder = false;
    int decodeErrors = 0;
    // The last negative swr_convert result, kept for the failure text.
    int convertError = 0;
    QByteArray failure;

    // Converted frames not yet handed out; emitted counts the frames already handed.
    std::vector<float> pendingLeft;
    std::vector<float> pendingRight;
    // Scratch output for swr_convert, reused and resized per call.
    std::vector<float> convertLeft;
    std::vector<float> convertRight;
    qint64 emitted = 0;

    // The body frees the resampler, frames and codec; then input and file are destroyed in reverse
    // declaration order, demuxer first.
    ~State()
    {
        FFmpegLog::freeResampler(&resampler);
        av_channel_layout_uninit(&resamplerLayout);
        av_frame_free(&frame);
        av_packet_free(&packet);
        FFmpegLog::forget(codec);
        avcodec_free_context(&codec);
    }

    // Each failing step calls fail(), which sets ended, so the constructor leaves a decoder that
    // hands nothing.
    bool open(const AVInputFormat* inputFormat, int streamIndex)
    {
        if (!input.prepare(&file, &DescriptorReader::readPacket, &DescriptorReader::seek, ioBufferBytes))
            return fail("out of memory");
        if (int error = input.open("input", inputFormat); error < 0)
            return fail("could not open the file: " + ffmpegText(error));
        format = input.format();
        if (int error = avformat_find_stream_info(format, nullptr); error < 0)
            return fail("could not read the stream: " + ffmpegText(error));
        // A stream index that is out of range or not audio falls back to the best audio stream.
        if (streamIndex < 0 || unsigned(streamIndex) >= format->nb_streams
            || format->streams[streamIndex]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (streamIndex < 0)
            return fail("no audio stream");
        stream = streamIndex;
        // Other streams are discarded so the demuxer drops their packets; step() also skips any
        // that still arrive.
        for (unsigned index = 0; index < format->nb_streams; ++index) {
            if (int(index) != stream)
                format->streams[index]->discard = AVDISCARD_ALL;
        }
        const AVStream* audio = format->streams[stream];
        const AVCodec* decoder = avcodec_find_decoder(audio->codecpar->codec_id);
        if (!decoder)
            return fail("no decoder");
        codec = avcodec_alloc_context3(decoder);
        if (!codec || avcodec_parameters_to_context(codec, audio->codecpar) < 0)
            return fail("could not set up the decoder");
        // One decoding thread: frames are decoded on the calling thread only.
        codec->thread_count = 1;
        if (int error = avcodec_open2(codec, decoder, nullptr); error < 0)
            return fail("could not open the decoder: " + ffmpegText(error));
        fileRate = codec->sample_rate;
        if (!(fileRate > 0))
            return fail("no sample rate");
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (!packet || !frame)
            return fail("out of memory");
        // From frame 0 no seek is made and frameStart() counts from 0.
        if (startFrame > 0)
            seekToStart(audio);
        return true;
    }

    void seekToStart(const AVStream* audio)
    {
        const int64_t origin = audio->start_time != AV_NOPTS_VALUE ? audio->start_time : 0;
        // startFrame is relative to the stream's start time: 44100 frames at 44100 Hz with time
        // base 1/1000 adds 1000 to the origin.
        const int64_t timestamp =
            saturatingAdd(origin, av_rescale_q(startFrame, AVRational{1, int(fileRate)}, audio->time_base));
        // A backward seek lands at or before the target; takeFrame() skips the frames up to
        // startFrame.
        if (av_seek_frame(format, stream, timestamp, AVSEEK_FLAG_BACKWARD) < 0) {
            // Not seekable: decode from the start and discard up to the start frame.
            av_seek_frame(format, stream, origin, AVSEEK_FLAG_BACKWARD);
            // A cursor of 0 makes frameStart() count positions from the start instead of from
            // timestamps, so the skip covers everything before startFrame.
            cursor = 0;
        }
        // Drops what the decoder held from before the seek.
        avcodec_flush_buffers(codec);
    }

    // For failures before any frame was converted: it only sets ended, without finish()'s draining
    // and padding.
    bool fail(const QByteArray& reason)
    {
        failure = reason;
        ended = true;
        return false;
    }

    // Ends a segment that has begun: what was converted so far still plays, and the failure is
    // the segment's.
    void failHere(const QByteArray& reason)
    {
        failure = reason;
        finish();
    }

    bool resamplerFits() const
    {
        // A frame matches only if its sample format, rate and channel layout all equal those
        // recorded at setup.
        return resampler && frame->format == resamplerFormat && frame->sample_rate == resamplerRate
            && av_channel_layout_compare(&frame->ch_layout, &resamplerLayout) == 0;
    }

    // Where the decoded frame starts, in file frames.
    qint64 frameStart() const
    {
        // After the first frame, positions run on from the cursor; later timestamps are not
        // consulted.
        if (cursor >= 0)
            return cursor;
        // Without a seek the first frame is file frame 0.
        if (startFrame == 0)
            return 0;
        const AVStream* audio = format->streams[stream];
        const int64_t timestamp = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        if (timestamp == AV_NOPTS_VALUE)
            return startFrame; // trust the seek
        const int64_t origin = audio->start_time != AV_NOPTS_VALUE ? audio->start_time : 0;
        // The timestamp minus the stream's origin, rescaled from the stream's time base to file
        // frames.
        return av_rescale_q(saturatingSub(timestamp, origin), audio->time_base, AVRational{1, int(fileRate)});
    }

    // Sets up the resampler for the current frame's format. False when it cannot; the resampler
    // is gone then.
    bool setUpResampler(QByteArray& reason)
    {
        // The old resampler goes first, so after a failure none remains.
        FFmpegLog::freeResampler(&resampler);
        av_channel_layout_uninit(&resamplerLayout);
        const int channels = frame->ch_layout.nb_channels;
        if (channels <= 0 || frame->sample_rate <= 0) {
            reason = "unsupported format";
            return false;
        }
        // One input channel gives one output channel; any other count gives two.
        mono = channels == 1;
        AVChannelLayout input{};
        bool firstTwo = false;
        // With unspecified order a default layout is assumed; with more than two channels a matrix
        // takes the first two instead.
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_default(&input, channels);
            firstTwo = channels > 2;
        } else if (av_channel_layout_copy(&input, &frame->ch_layout) < 0) {
            reason = "out of memory";
            return false;
        }
        AVChannelLayout output{};
        av_channel_layout_default(&output, mono ? 1 : 2);
        const int error = swr_alloc_set_opts2(&resampler, &output, AV_SAMPLE_FMT_FLTP, int(nodeRate), &input,
                                              AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&input);
        if (error < 0 || !resampler) {
            FFmpegLog::freeResampler(&resampler);
            reason = "could not set up the resampler: " + ffmpegText(error);
            return false;
        }
        if (firstTwo) {
            // Layout unknown: the first channel to the left, the second to the right.
            std::vector<double> matrix(size_t(2 * channels), 0.0);
            // Row 0 (left) takes channel 0 and row 1 (right) channel 1; with 4 channels that sets
            // matrix[0] and matrix[5].
            matrix[0] = 1;
            matrix[size_t(channels) + 1] = 1;
            if (swr_set_matrix(resampler, matrix.data(), channels) < 0) {
                FFmpegLog::freeResampler(&resampler);
                reason = "could not set up the resampler";
                return false;
            }
        }
        if (int initError = swr_init(resampler); initError < 0) {
            FFmpegLog::freeResampler(&resampler);
            reason = "could not set up the resampler: " + ffmpegText(initError);
            return false;
        }
        // The frame's own layout is recorded, not the default assumed above, so resamplerFits()
        // compares like with like.
        if (av_channel_layout_copy(&resamplerLayout, &frame->ch_layout) < 0) {
            FFmpegLog::freeResampler(&resampler);
            reason = "out of memory";
            return false;
        }
        resamplerFormat = frame->format;
        resamplerRate = frame->sample_rate;
        return true;
    }

    // Converts whatever the resampler still holds.
    bool drainResampler()
    {
        // Converts with no input until a pass adds no frames, which empties the resampler's delay.
        for (;;) {
            const size_t before = pendingLeft.size();
            if (!convert(nullptr, 0))
                return false;
            if (pendingLeft.size() == before)
                return true;
        }
    }

    bool convert(const uint8_t* const* input, int frames)
    {
        // The resampler's estimate for this many input frames plus a margin of 16, in frames per
        // channel.
        const int capacity = swr_get_out_samples(resampler, frames) + 16;
        convertLeft.resize(size_t(capacity));
        convertRight.resize(size_t(capacity));
        uint8_t* output[2] = {reinterpret_cast<uint8_t*>(convertLeft.data()),
                              reinterpret_cast<uint8_t*>(convertRight.data())};
        const int produced = swr_convert(resampler, output, capacity, const_cast<const uint8_t**>(input), frames);
        if (produced < 0) {
            convertError = produced;
            return false;
        }
        // Adding nothing here is what ends drainResampler()'s loop.
        if (produced == 0)
            return true;
        zeroNonFinite(convertLeft.data(), produced);
        pendingLeft.insert(pendingLeft.end(), convertLeft.begin(), convertLeft.begin() + produced);
        // For mono the left output is copied into the right, so both pending channels always have
        // the same length.
        const std::vector<float>& right = mono ? convertLeft : convertRight;
        if (!mono)
            zeroNonFinite(convertRight.data(), produced);
        pendingRight.insert(pendingRight.end(), right.begin(), right.begin() + produced);
        return true;
    }

    void takeFrame()
    {
        const int frameRate = frame->sample_rate;
        // finish() runs through failHere(), so frames converted earlier still play.
        if (frameRate <= 0 || frame->ch_layout.nb_channels <= 0)
            return failHere("unsupported format");
        // Positions count file frames at the file's first rate; a part of the file at another
        // rate counts its samples at that rate.
        const qint64 samples = frame->nb_samples;
        // The frame's samples counted in file frames: 1152 samples at 48000 Hz in a 44100 Hz file
        // count as 1058.
        const qint64 count = av_rescale(samples, qint64(fileRate), frameRate);
        const qint64 start = frameStart();
        // The cursor advances by the whole frame, so skipped and dropped frames still move the
        // position.
        cursor = saturatingAdd(start, count);
        // Frames of this frame before startFrame: with start 1000, count 1024 and startFrame 1500,
        // skip is 500.
        const qint64 skip = std::clamp<qint64>(saturatingSub(startFrame, start), 0, count);
        // The rest of the frame, capped by what frameLimit still allows: 524 in that example if
        // the limit is not near.
        const qint64 take = std::min(count - skip, frameLimit - fileFramesRead);
        if (take <= 0)
            return;
        // Skip and take go back to the frame's own sample rate, capped so they never pass the
        // frame's samples.
        const qint64 skipSamples = std::min<qint64>(av_rescale(skip, frameRate, qint64(fileRate)), samples);
        const qint64 takeSamples = std::min<qint64>(av_rescale(take, frameRate, qint64(fileRate)), samples - skipSamples);
        if (takeSamples <= 0)
            return;
        if (!resamplerFits()) {
            // A file whose rate, channels or sample format change partway (joined files): what
            // the old resampler holds is converted first.
            if (resampler && !drainResampler())
                return failHere("could not convert: " + ffmpegText(convertError));
            QByteArray reason;
            if (!setUpResampler(reason))
                return failHere(reason);
        }
        // zeroNonFinite edits the samples in place, so the frame's data must not be shared.
        if (av_frame_make_writable(frame) < 0)
            return failHere("out of memory");
        const auto sampleFormat = AVSampleFormat(frame->format);
        const int channels = frame->ch_layout.nb_channels;
        const bool planar = av_sample_fmt_is_planar(sampleFormat);
        // Interleaved formats hold samples times channels values in their single plane.
        const qsizetype perPlane = planar ? samples : samples * channels;
        for (int plane = 0; plane < (planar ? channels : 1); ++plane) {
            if (sampleFormat == AV_SAMPLE_FMT_FLT || sampleFormat == AV_SAMPLE_FMT_FLTP)
                zeroNonFinite(reinterpret_cast<float*>(frame->extended_data[plane]), perPlane);
            else if (sampleFormat == AV_SAMPLE_FMT_DBL || sampleFormat == AV_SAMPLE_FMT_DBLP)
                zeroNonFinite(reinterpret_cast<double*>(frame->extended_data[plane]), perPlane);
        }
        const int bytes = av_get_bytes_per_sample(sampleFormat);
        // Byte offset of the first sample taken; interleaved planes step over all channels per
        // sample.
        const qsizetype offset = skipSamples * bytes * (planar ? 1 : channels);
        std::vector<const uint8_t*> input(size_t(planar ? channels : 1));
        for (size_t plane = 0; plane < input.size(); ++plane)
            input[plane] = frame->extended_data[plane] + offset;
        if (!convert(input.data(), int(takeSamples)))
            return failHere("could not convert: " + ffmpegText(convertError));
        // Counts file frames, not the frame's own samples.
        fileFramesRead += take;
    }

    void finish()
    {
        // A drain error is recorded only when no earlier failure was.
        if (resampler && !drainResampler() && failure.isEmpty())
            failure = "could not convert: " + ffmpegText(convertError);
        FFmpegLog::freeResampler(&resampler);
        // Pending is resized so that emitted plus pending equals the target, padded with silence
        // or trimmed: target 10000 with 9800 emitted and 230 pending keeps 200. It reaches the
        // exact count only if the overshoot stays within the held-back frames; when emitted
        // already exceeds the target, nothing is kept.
        const qint64 target = GaplessScheduler::nodeFrames(fileFramesRead, fileRate, nodeRate);
        const qint64 wanted = std::max<qint64>(target - emitted, 0);
        pendingLeft.resize(size_t(wanted), 0.0f);
        pendingRight.resize(size_t(wanted), 0.0f);
        ended = true;
    }

    void hand(std::vector<float>& left, std::vector<float>& right, qsizetype keep)
    {
        // Moves all but `keep` frames from the front of pending to the caller's vectors.
        const qsizetype count = qsizetype(pendingLeft.size()) - keep;
        if (count <= 0)
            return;
        left.insert(left.end(), pendingLeft.begin(), pendingLeft.begin() + count);
        right.insert(right.end(), pendingRight.begin(), pendingRight.begin() + count);
        pendingLeft.erase(pendingLeft.begin(), pendingLeft.begin() + count);
        pendingRight.erase(pendingRight.begin(), pendingRight.begin() + count);
        emitted += count;
    }

    // Decodes until some frames are converted or the segment ends.
    void step()
    {
        for (;;) {
            // The limit ends the segment even if the decoder still has frames.
            if (fileFramesRead >= frameLimit)
                return finish();
            const int received = avcodec_receive_frame(codec, frame);
            if (received == 0) {
                decodeErrors = 0;
                takeFrame();
                av_frame_unref(frame);
                if (ended)
                    return;
                // Stops as soon as anything is pending; decodeMore() may still hold it back.
                if (!pendingLeft.empty())
                    return;
                continue;
            }
            if (received == AVERROR_EOF)
                return finish();
            if (received != AVERROR(EAGAIN)) {
                // A frame the decoder could not make is skipped; a decoder that keeps failing
                // ends the segment.
                if (++decodeErrors > maximumDecodeErrors)
                    return failHere("decode error: " + ffmpegText(received));
                continue;
            }
            // The flushed decoder has nothing more: the segment ends normally.
            if (flushingDecoder)
                return finish();
            const int read = av_read_frame(format, packet);
            if (read < 0) {
                // Only a failure the reader itself reports counts as an error. The decoder is
                // flushed either way, so frames already decoded still play.
                if (read != AVERROR_EOF && file.readFailed())
                    failure = "read error: " + ffmpegText(read);
                flushingDecoder = true;
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            // Packets of other streams are dropped without decoding.
            const int sent = packet->stream_index == stream ? avcodec_send_packet(codec, packet) : 0;
            av_packet_unref(packet);
            // A damaged packet is skipped; a run of them with no frame between ends the segment.
            if (sent < 0 && sent != AVERROR(EAGAIN) && ++decodeErrors > maximumDecodeErrors)
                return failHere("decode error: " + ffmpegText(sent));
        }
    }
};

SegmentDecoder::SegmentDecoder(int descriptor, const AVInputFormat* format, int streamIndex, qint64 startFrame,
                               qint64 frameCount, double nodeRate)
    : state_(std::make_unique<State>(descriptor))
{
    // Negative start and count become 0.
    state_->startFrame = std::max<qint64>(startFrame, 0);
    state_->frameLimit = std::max<qint64>(frameCount, 0);
    state_->nodeRate = nodeRate;
    // A frame count of 0 opens nothing and ends at once without a failure.
    if (descriptor < 0)
        state_->fail("no file");
    else if (state_->frameLimit > 0)
        state_->open(format, streamIndex);
    if (!state_->ended && state_->frameLimit == 0)
        state_->ended = true;
}

SegmentDecoder::~SegmentDecoder() = default;

bool SegmentDecoder::decodeMore(std::vector<float>& left, std::vector<float>& right)
{
    // Returns false once ended with nothing pending. Until then each call decodes one step and
    // hands all but holdBackFrames, or everything once ended; true means the caller should call
    // again.
    if (state_->ended && state_->pendingLeft.empty())
        return false;
    if (!state_->ended)
        state_->step();
    state_->hand(left, right, state_->ended ? 0 : holdBackFrames);
    return !state_->ended || !state_->pendingLeft.empty();
}

qint64 SegmentDecoder::fileFramesRead() const
{
    return state_->fileFramesRead;
}

qint64 SegmentDecoder::nodeFramesProduced() const
{
    // Node frames handed to callers so far; after the end this is the segment's exact node length.
    return state_->emitted;
}

const QByteArray& SegmentDecoder::failure() const
{
    // Set by fail(), failHere(), a read error or a drain error; frames converted before it are
    // still handed out.
    return state_->failure;
}

} // namespace AudioCore
