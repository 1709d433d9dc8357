/*
 * Decodes an audio file to stereo float while its bytes may still be arriving, by giving FFmpeg a
 * read callback that goes through serve(). serve() reads what the byte source holds, waits in
 * short turns for more, or fetches far-ahead ranges separately within a byte budget. A failure
 * there is stored in the shared state, and throwRecordedOr rethrows it once FFmpeg returns its own
 * generic error. open() and setClientFormat() run on detached threads under io_, and seeks and
 * reads need the resampler that setClientFormat() builds. close() and setInterrupted() act through
 * stateMutex_, so a blocked callback ends within one wait turn.
 */
#include "AudioCore/Progressive/ProgressiveAudioReader.h"

#include "AudioCore/Import/DemuxerInput.h"
#include "AudioCore/Import/FFmpegLog.h"
#include "AudioCore/Engine/PcmBuffer.h"
#include "AudioCore/Progressive/ProgressiveByteSource.h"
#include "AudioCore/Progressive/ProgressiveError.h"
#include "AudioCore/Progressive/ProgressiveThread.h"
#include "Support/CancellationToken.h"
#include "Support/CancelledError.h"
#include "Support/CheckedNumbers.h"
#include "Support/Completion.h"
#include "Support/Logging.h"
#include "Support/SystemClock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

TAVLEN_LOGGING_CATEGORY(lcProgressive, "Progressive")

namespace AudioCore {

namespace {

// Size of the I/O buffer handed to DemuxerInput::prepare for FFmpeg's reads.
constexpr int ioBufferBytes = 32 * 1024;
// How long serve() waits for bytes before it rechecks interruption, stalls and the waiting
// callback.
constexpr auto waitTurn = std::chrono::duration<double>(0.05);
// Opening reads the header, not megabytes of a transfer that is still arriving.
constexpr int64_t probeBytes = 128 * 1024;
// Passed to prepare together with probeBytes, to bound how much of the stream the demuxer analyses
// when it opens.
constexpr int64_t analyzeMicros = 500'000;
// Limits on the header's rate and channel count, checked by openFileLocked and
// applyClientFormatLocked.
constexpr int maxSampleRate = 768'000;
constexpr int maxChannels = 64;
// Far beyond any real track (about 6 years at 768 kHz), and safe to count in 64 bits.
constexpr int64_t maxLengthFrames = int64_t(1) << 47;

} // namespace

// FFmpeg's state for one opened file, used only under io_.
struct ProgressiveAudioReader::Media {
    // The back pointer lets the static callbacks reach serve() and the byte source.
    explicit Media(ProgressiveAudioReader* reader) : reader(reader) {}

    ProgressiveAudioReader* reader;
    DemuxerInput input;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    // Advanced by readPacket by the bytes served and set outright by seekPacket.
    int64_t position = 0; // of our I/O, in bytes

    double clientRate = 0; // 0: no client format yet
    // The input side the resampler was set up for.
    int inputFormat = -1;
    // convertFrame compares every decoded frame with these three and throws formatUnsupported on a
    // difference, rather than rebuilding the resampler.
    int inputRate = 0;
    int inputChannels = 0;

    // Converted frames not yet delivered.
    std::vector<float> left;
    std::vector<float> right;
    // Index into left/right of the first frame not yet copied out, so pendingFrames() is size
    // minus this.
    size_t delivered = 0;

    int64_t nextFileFrame = 0; // file frame of the next decoded frame without a timestamp
    std::optional<int64_t> discardUntil; // after a seek: file frames before it are dropped
    // demuxEnded: av_read_frame reported the end. drainSent: the null packet that drains the
    // decoder has been sent.
    bool demuxEnded = false;
    bool drainSent = false;
    bool ended = false; // decoder and resampler fully drained

    // Frees the FFmpeg objects this struct allocated. The demuxer input is destroyed afterwards,
    // as a member.
    ~Media()
    {
        FFmpegLog::freeResampler(&resampler);
        FFmpegLog::forget(codec);
        avcodec_free_context(&codec);
        av_packet_free(&packet);
        av_frame_free(&frame);
    }

    AVFormatContext* format() const { return input.format(); }

    // FFmpeg's read callback over serve(): 0 bytes is the end of the file, a recorded failure an
    // I/O error.
    static int readPacket(void* opaque, uint8_t* buffer, int size)
    {
        auto* media = static_cast<Media*>(opaque);
        const std::optional<qint64> count
            = media->reader->serve(media->position, size, reinterpret_cast<char*>(buffer));
        // serve() has already stored the real reason with fail(). FFmpeg only sees EIO, and
        // throwRecordedOr later surfaces the stored error.
        if (!count)
            return AVERROR(EIO);
        if (*count == 0)
            return AVERROR_EOF;
        // Moves the position on so the next read and any SEEK_CUR continue from here.
        media->position += *count;
        return int(*count);
    }

    // FFmpeg's seek callback only moves the byte position. No bytes are fetched until the next
    // read, and AVSEEK_SIZE answers the source's final size.
    static int64_t seekPacket(void* opaque, int64_t offset, int whence)
    {
        auto* media = static_cast<Media*>(opaque);
        const int64_t finalSize = media->reader->source_->finalSize();
        int64_t position = 0;
        // AVSEEK_FORCE is masked off because it does not change how the target position is
        // computed.
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return finalSize;
        case SEEK_SET:
            position = offset;
            break;
        case SEEK_CUR:
            position = media->position + offset;
            break;
        case SEEK_END:
            position = finalSize + offset;
            break;
        default:
            return AVERROR(EINVAL);
        }
        // Positions past the end are accepted. serve() then answers 0 bytes, which readPacket
        // turns into end of file.
        if (position < 0)
            return AVERROR(EINVAL);
        media->position = position;
        return position;
    }

    size_t pendingFrames() const { return left.size() - delivered; }

    // Resets delivered with the buffers so indexes restart at 0.
    void clearPending()
    {
        left.clear();
        right.clear();
        delivered = 0;
    }

    // Used after a seek: flushes the decoder, drops converted output and clears the end flags so
    // fill() demuxes again. The caller sets nextFileFrame and discardUntil.
    void restartDecoding()
    {
        avcodec_flush_buffers(codec);
        clearPending();
        demuxEnded = false;
        drainSent = false;
        ended = false;
    }
};

// ---- creation, open ----------------------------------------------------------------------

ProgressiveAudioReader::ProgressiveAudioReader(std::shared_ptr<ProgressiveByteSource> source,
                                               ProgressiveReadPolicy policy,
                                               const Support::Clock* clock)
    : source_(std::move(source)),
      policy_(policy),
      clock_(clock ? clock : &Support::SystemClock::shared())
{
    // The stall baseline: transferStalled measures time since the available byte count last
    // changed, counting from construction.
    state_.lastAvailable = source_->availableBytes();
    state_.lastGrowth = clock_->now();
}

ProgressiveAudioReader::~ProgressiveAudioReader() = default;

// Maps an extension, case-insensitively, to an FFmpeg demuxer short name. The MP4-family
// extensions share "mov". Any other extension gives an empty name, and open then probes the
// content instead.
QString ProgressiveAudioReader::typeHint(const QString& fileExtension)
{
    const QString extension = fileExtension.toLower();
    if (extension == u"mp3")
        return QStringLiteral("mp3");
    if (extension == u"m4a" || extension == u"m4b" || extension == u"mp4" || extension == u"m4p")
        return QStringLiteral("mov");
    if (extension == u"aac")
        return QStringLiteral("aac");
    if (extension == u"wav" || extension == u"wave")
        return QStringLiteral("wav");
    if (extension == u"aif" || extension == u"aiff")
        return QStringLiteral("aiff");
    if (extension == u"caf")
        return QStringLiteral("caf");
    if (extension == u"flac")
        return QStringLiteral("flac");
    return {};
}

QCoro::Task<std::shared_ptr<ProgressiveAudioReader>> ProgressiveAudioReader::open(
    std::shared_ptr<ProgressiveByteSource> source, ProgressiveReadPolicy policy,
    Support::CancellationToken token, const Support::Clock* clock)
{
    // open must run on its own thread because the demuxer's reads block in serve() while bytes
    // arrive.
    auto reader = std::make_shared<ProgressiveAudioReader>(source, policy, clock);
    Support::Completion<void> opened;
    ProgressiveThread::startDetached("tv-prog-open", [reader, opened] {
        try {
            // io_ is held for the whole open, so no read, seek or format change touches Media
            // before media_ is set.
            std::lock_guard lock(reader->io_);
            try {
                reader->openFileLocked();
            } catch (...) {
                reader->media_.reset();
                throw;
            }
            opened.resolve();
        } catch (...) {
            opened.reject(std::current_exception());
        }
    });
    // The open thread ends within one wait turn once waits are cancelled; its outcome (a
    // cancellation then) is awaited either way, so no thread outlives the open.
    const auto registration = token.onCancel([source] { source->cancelWaits(); });
    co_await opened.wait();
    // Reports the length and how many bytes the open had to fetch outside the running transfer.
    qCDebug(lcProgressive, "opened: %s %lld frames, side-fetched %lld bytes",
            qUtf8Printable(source->fileExtension()), static_cast<long long>(reader->lengthFrames_),
            static_cast<long long>(reader->sideFetchedBytes()));
    co_return reader;
}

void ProgressiveAudioReader::openFileLocked()
{
    auto media = std::make_unique<Media>(this);
    // Any earlier Media is dropped now. The new one is installed only after every check passes, so
    // a throw leaves media_ null.
    media_ = nullptr;

    // Each attempt rewinds to byte 0 and prepares a fresh input, so the probing retry starts from
    // the file's start. A failed prepare is reported as ENOMEM.
    auto attempt = [&](const AVInputFormat* format) -> int {
        media->position = 0;
        if (!media->input.prepare(media.get(), &Media::readPacket, &Media::seekPacket, ioBufferBytes,
                                  {probeBytes, analyzeMicros}))
            return AVERROR(ENOMEM);
        return media->input.open("input", format);
    };

    // The hinted demuxer first; when it refuses the bytes, content probing within the allow-list.
    const QByteArray hint = typeHint(source_->fileExtension()).toLatin1();
    // An empty hint gives nullptr, and the first attempt then already probes the content.
    const AVInputFormat* hinted = hint.isEmpty() ? nullptr : av_find_input_format(hint.constData());
    int status = attempt(hinted);
    // Before retrying, an error stored by the first attempt (a cancel, a failed fetch) is thrown,
    // so a second attempt cannot mask it.
    if (status < 0 && hinted) {
        {
            std::lock_guard lock(stateMutex_);
            if (state_.lastError)
                std::rethrow_exception(std::exchange(state_.lastError, nullptr));
        }
        status = attempt(nullptr);
    }
    if (status < 0)
        throwRecordedOr(ProgressiveError::open(status));
    // The byte offset the demuxer reached while reading the header. A negative avio_tell result
    // counts as 0.
    const int64_t headerEnd = std::max<int64_t>(avio_tell(media->input.io()), 0);

    // Most headers give rate, channels and length; only when they do not are packets probed,
    // since probing reads ahead into a transfer that may still be arriving.
    const bool complete = std::all_of(
        media->format()->streams, media->format()->streams + media->format()->nb_streams,
        [&](const AVStream* stream) {
            const AVCodecParameters* parameters = stream->codecpar;
            return parameters->codec_type != AVMEDIA_TYPE_AUDIO
                || (parameters->sample_rate > 0 && parameters->ch_layout.nb_channels > 0
                    && (stream->duration > 0 || media->format()->duration > 0));
        });
    if (!complete) {
        status = avformat_find_stream_info(media->format(), nullptr);
        if (status < 0)
            throwRecordedOr(ProgressiveError::open(status));
    }
    // A failed read the demuxer shrugged off still fails the open.
    if (std::exception_ptr recorded = takeLastError())
        std::rethrow_exception(recorded);
    // Answers the chosen stream's index, or a negative error code.
    status = av_find_best_stream(media->format(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (status < 0)
        throwRecordedOr(ProgressiveError::open(status));
    media->stream = status;
    AVStream* stream = media->format()->streams[media->stream];
    const AVCodecParameters* parameters = stream->codecpar;

    // The rate becomes fileSampleRate_, the denominator of every frame rational in seek and read,
    // so a rate outside 1…768000 is refused here.
    const int rate = parameters->sample_rate;
    if (rate < 1 || rate > maxSampleRate)
        throw ProgressiveError::notStreamable(QStringLiteral("unknown length"));
    const int channels = parameters->ch_layout.nb_channels;
    if (channels < 1 || channels > maxChannels)
        throw ProgressiveError::formatUnsupported();

    // Example: a stream duration of 441000 in time base 1/44100 at rate 44100 gives 441000 frames.
    // With only a container duration of 10,000,000 µs at 48000 Hz, the length is 480000 frames.
    int64_t length = 0;
    const AVRational frames{1, rate};
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0 && stream->time_base.num > 0
        && stream->time_base.den > 0)
        length = av_rescale_q(stream->duration, stream->time_base, frames);
    else if (media->format()->duration != AV_NOPTS_VALUE && media->format()->duration > 0)
        length = av_rescale_q(media->format()->duration, AV_TIME_BASE_Q, frames);
    // maxLengthFrames keeps later frame arithmetic far from the 64-bit limit.
    if (length < 1 || length > maxLengthFrames) // av_rescale_q answers INT64_MIN on overflow
        throw ProgressiveError::notStreamable(QStringLiteral("unknown length"));

    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder)
        throw ProgressiveError::formatUnsupported();
    media->codec = avcodec_alloc_context3(decoder);
    media->packet = av_packet_alloc();
    media->frame = av_frame_alloc();
    // All three are checked together after allocating, and the unique_ptr frees whatever was
    // allocated.
    if (!media->codec || !media->packet || !media->frame)
        throw ProgressiveError::open(AVERROR(ENOMEM));
    status = avcodec_parameters_to_context(media->codec, parameters);
    if (status >= 0)
        status = avcodec_open2(media->codec, decoder, nullptr);
    if (status < 0)
        throw ProgressiveError::open(status);

    // Where the audio data begins: after the header, or at the first indexed packet when the
    // header lies behind the data (an MP4 with its index at the end).
    int64_t offset = headerEnd;
    // Example: an MP4 whose index is at the end leaves headerEnd near the file's end, while its
    // first index entry might be at byte 48. The smaller offset, 48, is where the audio starts.
    if (avformat_index_get_entries_count(stream) > 0)
        offset = std::min(offset, avformat_index_get_entry(stream, 0)->pos);

    lengthFrames_ = length;
    fileSampleRate_ = rate;
    fileChannels_ = channels;
    // bufferedFrames measures arrived audio bytes from this offset.
    dataOffset_ = std::max<int64_t>(offset, 0);
    media_ = std::move(media);
    // Demuxing starts from the first packet, whatever the header reads left behind.
    media_->demuxEnded = false;
}

// ---- client format, seek, read -------------------------------------------------------------

QCoro::Task<void> ProgressiveAudioReader::setClientFormat(double sampleRate)
{
    // The shared pointer keeps the reader alive for the thread. The thread exists because io_ may
    // be held by a read that is blocked waiting for bytes.
    auto self = shared_from_this();
    Support::Completion<void> applied;
    ProgressiveThread::startDetached("tv-prog-format", [self, sampleRate, applied] {
        try {
            std::lock_guard lock(self->io_);
            self->applyClientFormatLocked(sampleRate);
            applied.resolve();
        } catch (...) {
            applied.reject(std::current_exception());
        }
    });
    co_await applied.wait();
}

namespace {

// The resampler from one decoded layout to stereo float planar at `outputRate`. Mono goes to both
// channels at full level and a layout without channel names gives its first two channels; other
// layouts get libswresample's standard downmix.
SwrContext* makeResampler(AVChannelLayout input, AVSampleFormat inputFormat, int inputRate,
                          int outputRate)
{
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* resampler = nullptr;
    if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_FLTP, outputRate, &input,
                            inputFormat, inputRate, 0, nullptr)
        < 0)
        return nullptr;
    const int channels = input.nb_channels;
    // swr_set_matrix takes one row per output channel with a stride of `channels`. Mono: matrix =
    // {1, 1}, so both outputs take channel 0. Four unnamed channels: matrix[0] and matrix[4 + 1]
    // are 1, so left takes channel 0 and right takes channel 1.
    if (channels == 1 || input.order == AV_CHANNEL_ORDER_UNSPEC) {
        std::vector<double> matrix(size_t(2 * channels), 0.0);
        matrix[0] = 1.0; // left from the first channel
        matrix[size_t(channels) + (channels > 1 ? 1 : 0)] = 1.0; // right from the second
        if (swr_set_matrix(resampler, matrix.data(), channels) < 0) {
            FFmpegLog::freeResampler(&resampler);
            return nullptr;
        }
    }
    // If init fails the resampler is freed and set to null, so the caller receives nullptr.
    if (swr_init(resampler) < 0)
        FFmpegLog::freeResampler(&resampler);
    return resampler;
}

} // namespace

void ProgressiveAudioReader::applyClientFormatLocked(double sampleRate)
{
    // The same rate with a resampler in place is a no-op, and pending output survives.
    if (media_ && media_->clientRate == sampleRate && media_->resampler)
        return;
    if (!media_ || !media_->codec)
        throw ProgressiveError::formatUnsupported();
    // A rate that exactInt does not accept as an int within 1…maxSampleRate is refused.
    const auto rate = Support::exactInt<int>(sampleRate, 1, maxSampleRate);
    if (!rate)
        throw ProgressiveError::formatUnsupported();
    SwrContext* resampler = makeResampler(media_->codec->ch_layout, media_->codec->sample_fmt,
                                          media_->codec->sample_rate, *rate);
    if (!resampler)
        throwRecordedOr(ProgressiveError::formatUnsupported());
    // The old resampler is freed only after the new one was built, so a failure keeps the previous
    // format working.
    FFmpegLog::freeResampler(&media_->resampler);
    media_->resampler = resampler;
    media_->clientRate = sampleRate;
    media_->inputFormat = media_->codec->sample_fmt;
    media_->inputRate = media_->codec->sample_rate;
    media_->inputChannels = media_->codec->ch_layout.nb_channels;
    // Output already converted at the old rate is dropped.
    media_->clearPending();
}

void ProgressiveAudioReader::seekLocked(qint64 fileFrame)
{
    if (!media_ || !media_->resampler)
        throw ProgressiveError::read(ProgressiveError::noOpenFile);
    // Frames past the end clamp to lengthFrames_, which leaves the reader at the end.
    const int64_t target = std::clamp<int64_t>(fileFrame, 0, lengthFrames_);
    // A read that an earlier run gave up (cancelled, interrupted) leaves its error and end flag
    // on the byte context, and FFmpeg would hand that error to every later read.
    media_->format()->pb->error = 0;
    media_->format()->pb->eof_reached = 0;
    const AVStream* stream = media_->format()->streams[media_->stream];
    // Example: target 44100 at 44100 Hz in time base 1/90000 gives timestamp 90000, plus the
    // stream's start time.
    int64_t timestamp = av_rescale_q(target, AVRational{1, int(fileSampleRate_)}, stream->time_base);
    if (stream->start_time != AV_NOPTS_VALUE)
        timestamp += stream->start_time;
    // A max_ts of timestamp lands at or before the target. Frames decoded before the target are
    // then cut by discardUntil in convertFrame.
    const int status = avformat_seek_file(media_->format(), media_->stream, INT64_MIN, timestamp,
                                          timestamp, 0);
    if (status < 0)
        throwRecordedOr(ProgressiveError::read(status));
    media_->restartDecoding();
    // Forget what the resampler holds from before the seek.
    swr_close(media_->resampler);
    if (swr_init(media_->resampler) < 0)
        throw ProgressiveError::formatUnsupported();
    // nextFileFrame gives a position to decoded frames that carry no timestamp.
    media_->nextFileFrame = target;
    media_->discardUntil = target;
}

namespace {

// Grows both buffers by swr_get_out_samples' bound, converts, then trims them to what was
// produced. A negative result appends nothing. A null input with 0 frames flushes the resampler's
// buffered tail.
void appendConverted(std::vector<float>& left, std::vector<float>& right, SwrContext* resampler,
                     const uint8_t** input, int inputFrames)
{
    const int room = swr_get_out_samples(resampler, inputFrames);
    if (room <= 0)
        return;
    const size_t start = left.size();
    left.resize(start + size_t(room));
    right.resize(start + size_t(room));
    uint8_t* output[2] = {reinterpret_cast<uint8_t*>(left.data() + start),
                          reinterpret_cast<uint8_t*>(right.data() + start)};
    const int produced = swr_convert(resampler, output, room, input, inputFrames);
    left.resize(start + size_t(std::max(produced, 0)));
    right.resize(start + size_t(std::max(produced, 0)));
}

} // namespace

// Fills up to capacity. fill() returns with output unless the stream is fully drained or it
// throws, so a short count means the end.
quint32 ProgressiveAudioReader::readLocked(float* left, float* right, quint32 capacity)
{
    if (!media_ || !media_->resampler)
        throw ProgressiveError::read(ProgressiveError::noOpenFile);
    Media& media = *media_;
    const AVStream* stream = media.format()->streams[media.stream];
    const AVRational fileFrames{1, int(fileSampleRate_)};

    // One decoded frame into the pending output, less what a seek asked to discard.
    auto convertFrame = [&](AVFrame* frame) {
        // A frame without a timestamp continues from the previous frame. Example:
        // best_effort_timestamp 88200 in time base 1/44100 with start time 0 starts at frame
        // 88200.
        int64_t start = media.nextFileFrame;
        if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
            int64_t timestamp = frame->best_effort_timestamp;
            if (stream->start_time != AV_NOPTS_VALUE)
                timestamp -= stream->start_time;
            start = av_rescale_q(timestamp, stream->time_base, fileFrames);
        }
        const int frames = frame->nb_samples;
        media.nextFileFrame = start + frames;
        int skip = 0;
        // Example after a seek to 100000: a 1152-frame frame at 98304 ends at 99456, so it is
        // dropped whole. The next, at 99456, ends at 100608, so skip = 544 and its last 608 frames
        // are converted.
        if (media.discardUntil) {
            if (start + frames <= *media.discardUntil)
                return;
            skip = int(std::clamp<int64_t>(*media.discardUntil - start, 0, frames));
            media.discardUntil.reset();
        }
        if (frame->format != media.inputFormat || frame->sample_rate != media.inputRate
            || frame->ch_layout.nb_channels != media.inputChannels)
            throw ProgressiveError::formatUnsupported();
        const bool planar = av_sample_fmt_is_planar(AVSampleFormat(frame->format));
        const int sampleBytes = av_get_bytes_per_sample(AVSampleFormat(frame->format));
        // Planar data gets one pointer per channel, moved by skip samples. Interleaved data gets
        // one pointer moved by skip × channels samples. Example: stereo 16-bit interleaved with
        // skip 544 moves 544 × 2 × 2 = 2176 bytes.
        std::vector<const uint8_t*> input(size_t(planar ? media.inputChannels : 1));
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = frame->extended_data[i]
                + size_t(skip) * size_t(sampleBytes) * size_t(planar ? 1 : media.inputChannels);
        appendConverted(media.left, media.right, media.resampler, input.data(), frames - skip);
    };

    auto failRead = [&](int status) { throwRecordedOr(ProgressiveError::read(status)); };

    // Decodes until there is pending output or everything has been drained.
    auto fill = [&] {
        // Order per turn: take a decoded frame if one is ready. Otherwise, after the demuxer's
        // end, send the drain packet once. Otherwise read the next packet.
        while (media.pendingFrames() == 0 && !media.ended) {
            int status = avcodec_receive_frame(media.codec, media.frame);
            if (status == 0) {
                convertFrame(media.frame);
                av_frame_unref(media.frame);
                continue;
            }
            if (status == AVERROR_EOF) {
                // The decoder is drained, so the resampler's held-back tail is flushed into
                // pending output before the end is marked.
                appendConverted(media.left, media.right, media.resampler, nullptr, 0);
                media.ended = true;
                break;
            }
            if (status != AVERROR(EAGAIN))
                failRead(status);
            if (media.demuxEnded) {
                // A second EAGAIN after the drain packet means the decoder wants input that can no
                // longer come, so it is reported as a bug error.
                if (media.drainSent)
                    failRead(AVERROR_BUG);
                avcodec_send_packet(media.codec, nullptr);
                media.drainSent = true;
                continue;
            }
            // Goes through readPacket and serve(), so this may block while bytes arrive or throw
            // what serve() stored.
            status = av_read_frame(media.format(), media.packet);
            if (status == AVERROR_EOF) {
                // A failed read of our own can look like the end of the file to a demuxer.
                {
                    std::lock_guard lock(stateMutex_);
                    if (state_.lastError)
                        std::rethrow_exception(std::exchange(state_.lastError, nullptr));
                }
                media.demuxEnded = true;
                continue;
            }
            if (status < 0)
                failRead(status);
            // Packets of other streams are released unused.
            if (media.packet->stream_index == media.stream) {
                status = avcodec_send_packet(media.codec, media.packet);
                av_packet_unref(media.packet);
                if (status < 0 && status != AVERROR(EAGAIN))
                    failRead(status);
            } else {
                av_packet_unref(media.packet);
            }
        }
    };

    quint32 filled = 0;
    while (filled < capacity) {
        fill();
        const size_t available = media.pendingFrames();
        if (available == 0)
            break;
        // Example: 1152 pending frames and 1000 free slots copy 1000 now, leaving 152 for the next
        // call.
        const size_t count = std::min<size_t>(available, capacity - filled);
        for (size_t i = 0; i < count; ++i) {
            const float l = media.left[media.delivered + i];
            const float r = media.right[media.delivered + i];
            // Non-finite samples are written as silence.
            left[filled + i] = std::isfinite(l) ? l : 0.0f;
            right[filled + i] = std::isfinite(r) ? r : 0.0f;
        }
        media.delivered += count;
        filled += quint32(count);
        // Buffers emptied once fully delivered, so they do not grow across calls.
        if (media.pendingFrames() == 0)
            media.clearPending();
    }
    return filled;
}

quint32 ProgressiveAudioReader::readLocked(PcmBuffer& buffer)
{
    // The buffer must be stereo and at the client rate. Its length is zeroed before reading, so a
    // throw leaves it empty.
    const bool mismatch = buffer.channelCount() != 2
        || (media_ && buffer.format().sampleRate != media_->clientRate);
    if (mismatch)
        throw ProgressiveError::formatUnsupported();
    buffer.setFrameLength(0);
    const quint32 read = readLocked(buffer.channelData(0), buffer.channelData(1),
                                    buffer.frameCapacity());
    buffer.setFrameLength(read);
    return read;
}

// ---- the read callback --------------------------------------------------------------------

std::optional<qint64> ProgressiveAudioReader::serve(qint64 position, qint64 count,
                                                    char* destination)
{
    // Stores a CancelledError (unless an error is already stored) and answers nullopt, which
    // readPacket reports as EIO.
    const auto cancelled = [this] { return fail(std::make_exception_ptr(Support::CancelledError())); };
    const qint64 finalSize = source_->finalSize();
    if (isInterrupted())
        return cancelled();
    count = std::max<qint64>(count, 0);
    // Clamps position + count to the final size without computing a sum that could overflow.
    // Example: final size 1000, position 990, count 32768 gives end 1000.
    const qint64 end = std::min(finalSize, position > finalSize - count ? finalSize : position + count);

    for (;;) {
        qint64 sideFetched = 0;
        bool closed = false;
        {
            std::lock_guard lock(stateMutex_);
            closed = state_.closed;
            sideFetched = state_.sideFetched;
        }
        if (closed)
            return cancelled();
        const qint64 available = source_->availableBytes();
        // Reads at or past the end answer 0, which readPacket turns into end of file.
        if (position >= finalSize)
            return 0;
        // The whole range has arrived, so the source is read directly.
        if (available >= end) {
            try {
                return source_->read(destination, position, std::min(finalSize - position, count));
            } catch (...) {
                return fail(std::current_exception());
            }
        }
        // The read lies at least waitWindowBytes beyond what has arrived, so it is fetched
        // separately instead of waited for.
        if (position >= available && position - available >= policy_.waitWindowBytes) {
            // The budget spans the reader's whole life: bytes already fetched separately plus this
            // range may not exceed maxSideFetchBytes.
            if (sideFetched + (end - position) > policy_.maxSideFetchBytes)
                return fail(std::make_exception_ptr(
                    ProgressiveError::notStreamable(QStringLiteral("range budget spent"))));
            try {
                const QByteArray bytes = sideFetch(position, end, finalSize);
                std::memcpy(destination, bytes.constData(), size_t(bytes.size()));
                return bytes.size();
            } catch (...) {
                return fail(std::current_exception());
            }
        }

        // The callback is copied under the lock and called outside it, so it may call setOnWaiting
        // or other locking members without deadlocking on the non-recursive mutex.
        std::function<void()> onWaiting;
        {
            std::lock_guard lock(stateMutex_);
            onWaiting = state_.onWaiting;
        }
        if (onWaiting)
            onWaiting();
        if (transferStalled())
            return fail(std::make_exception_ptr(
                ProgressiveError::read(ProgressiveError::stalledTransfer)));
        // Waits at most one turn. Arrival and timeout both loop back to the checks above.
        const ProgressiveWaitOutcome outcome = source_->waitForBytes(end, waitTurn);
        switch (outcome.kind) {
        case ProgressiveWaitOutcome::Kind::cancelled:
            return cancelled();
        case ProgressiveWaitOutcome::Kind::failed:
            return fail(outcome.error);
        case ProgressiveWaitOutcome::Kind::available:
        case ProgressiveWaitOutcome::Kind::timedOut:
            // Checked every turn, so setInterrupted or close ends a blocked read within about
            // waitTurn.
            if (isInterrupted())
                return cancelled();
            break;
        }
    }
}

// Serves [lower, upper) from one cached entry that covers all of it, or else fetches the range
// rounded out to granularity. Example: granularity 65536, lower 100000 and upper 132768 fetch
// 65536…196608 (or up to the final size) and return the slice from offset 34464. The budget counts
// the rounded bytes.
QByteArray ProgressiveAudioReader::sideFetch(qint64 lower, qint64 upper, qint64 finalSize)
{
    {
        std::lock_guard lock(stateMutex_);
        for (const SideCacheEntry& entry : std::as_const(state_.sideCache)) {
            if (entry.lower <= lower && lower < entry.upper && entry.upper >= upper)
                return entry.bytes.mid(lower - entry.lower, upper - lower);
        }
    }
    const qint64 granularity = std::max<qint64>(policy_.sideFetchGranularity, 1);
    const qint64 start = lower / granularity * granularity;
    const qint64 stop = std::min(finalSize, (upper + granularity - 1) / granularity * granularity);
    QByteArray bytes = source_->fetch(start, stop);
    // A fetch shorter than asked for is an error. Nothing is cached or counted then.
    if (bytes.size() != stop - start)
        throw ProgressiveError::read(ProgressiveError::shortRangeFetch);
    {
        std::lock_guard lock(stateMutex_);
        state_.sideFetched += bytes.size();
        state_.sideCache.append({start, stop, bytes});
    }
    return bytes.mid(lower - start, upper - lower);
}

// True once the available byte count has not changed for stallTimeoutSeconds. Any change resets
// the clock. The source is queried before taking the lock.
bool ProgressiveAudioReader::transferStalled()
{
    const qint64 available = source_->availableBytes();
    const auto now = clock_->now();
    std::lock_guard lock(stateMutex_);
    if (available != state_.lastAvailable) {
        state_.lastAvailable = available;
        state_.lastGrowth = now;
        return false;
    }
    return now - state_.lastGrowth >= std::chrono::duration<double>(policy_.stallTimeoutSeconds);
}

// ---- shared state ------------------------------------------------------------------------

std::nullopt_t ProgressiveAudioReader::fail(std::exception_ptr error)
{
    // The first stored error is kept and later ones are dropped. Answering nullopt lets serve()
    // write `return fail(...)`.
    std::lock_guard lock(stateMutex_);
    if (!state_.lastError)
        state_.lastError = std::move(error);
    return std::nullopt;
}

// A stored error wins over the fallback and is taken out, so it is thrown once. A ProgressiveError
// fallback is rethrown as its own type rather than a sliced std::exception.
void ProgressiveAudioReader::throwRecordedOr(const std::exception& fallback)
{
    std::exception_ptr recorded;
    {
        std::lock_guard lock(stateMutex_);
        recorded = std::exchange(state_.lastError, nullptr);
    }
    if (recorded)
        std::rethrow_exception(recorded);
    if (const auto* error = dynamic_cast<const ProgressiveError*>(&fallback))
        throw *error;
    throw fallback;
}

void ProgressiveAudioReader::setOnWaiting(std::function<void()> onWaiting)
{
    std::lock_guard lock(stateMutex_);
    state_.onWaiting = std::move(onWaiting);
}

bool ProgressiveAudioReader::isInterrupted() const
{
    std::lock_guard lock(stateMutex_);
    return state_.interrupted;
}

void ProgressiveAudioReader::setInterrupted(bool interrupted)
{
    std::lock_guard lock(stateMutex_);
    // Once closed, the reader cannot be un-interrupted.
    state_.interrupted = interrupted || state_.closed;
}

std::exception_ptr ProgressiveAudioReader::takeLastError()
{
    std::lock_guard lock(stateMutex_);
    return std::exchange(state_.lastError, nullptr);
}

void ProgressiveAudioReader::clearLastError()
{
    takeLastError();
}

qint64 ProgressiveAudioReader::sideFetchedBytes() const
{
    std::lock_guard lock(stateMutex_);
    return state_.sideFetched;
}

// Estimates playable frames by assuming audio bytes map evenly to frames. Example: final size
// 10,000,000, offset 1,000,000 and 5,500,000 arrived give half of 2,646,000 frames, 1,323,000. A 2
// s preroll at 44100 Hz takes off 88,200, leaving 1,234,800.
qint64 ProgressiveAudioReader::bufferedFrames() const
{
    const qint64 finalSize = source_->finalSize();
    const qint64 available = source_->availableBytes();
    if (available >= finalSize)
        return lengthFrames_;
    // At least 1, so an offset at or past the final size cannot divide by zero.
    const double audioBytes = double(std::max<qint64>(finalSize - dataOffset_, 1));
    const double held = double(std::max<qint64>(available - dataOffset_, 0));
    const qint64 estimate = Support::checkedInt<qint64>(held / audioBytes * double(lengthFrames_)).value_or(0);
    const qint64 margin
        = Support::checkedInt<qint64>(policy_.prerollSeconds * fileSampleRate_).value_or(0);
    return std::clamp<qint64>(estimate - margin, 0, lengthFrames_);
}

void ProgressiveAudioReader::close()
{
    bool wasClosed = false;
    {
        std::lock_guard lock(stateMutex_);
        wasClosed = state_.closed;
        // Marked before anything else, so blocked serve() calls answer cancelled and release io_.
        state_.interrupted = true;
        state_.closed = true;
    }
    if (wasClosed)
        return;
    auto self = shared_from_this();
    // The thread waits for io_ until any running read has ended, then frees the FFmpeg state
    // before closing the source. A second close returns early above.
    ProgressiveThread::startDetached("tv-prog-close", [self] {
        {
            std::lock_guard lock(self->io_);
            self->media_.reset();
        }
        self->source_->close();
    });
}

} // namespace AudioCore
