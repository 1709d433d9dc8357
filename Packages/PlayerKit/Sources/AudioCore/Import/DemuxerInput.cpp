/*
 * Sets up and tears down a demuxer over caller-supplied read and seek callbacks. prepare() builds
 * the I/O and format contexts with the allow-list and with nested opens refused. open() hands the
 * prepared context to FFmpeg. close() frees whichever of the three pointers is set.
 */
#include "AudioCore/Import/DemuxerInput.h"

#include "AudioCore/Import/AudioDemuxers.h"
#include "AudioCore/Import/FFmpegLog.h"

#include <cerrno>
#include <utility>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace AudioCore {

namespace {

// Installed as io_open, so any attempt by a demuxer to open another resource fails with EPERM.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

} // namespace

DemuxerInput::~DemuxerInput()
{
    close();
}

bool DemuxerInput::prepare(void* opaque, ReadPacket read, Seek seek, int bufferBytes,
                           DemuxerProbeLimits limits)
{
    // Closing first lets a repeated prepare() free the previous contexts.
    close();
    FFmpegLog::install();
    auto* buffer = static_cast<unsigned char*>(av_malloc(size_t(bufferBytes)));
    if (!buffer)
        return false;
    io_ = avio_alloc_context(buffer, bufferBytes, 0, opaque, read, nullptr, seek);
    if (!io_) {
        // The I/O context was never created, so the buffer is still ours to free.
        av_free(buffer);
        return false;
    }
    prepared_ = avformat_alloc_context();
    // On this failure and the next one, io_ stays set; close() or the destructor frees it.
    if (!prepared_)
        return false;
    prepared_->pb = io_;
    prepared_->flags |= AVFMT_FLAG_CUSTOM_IO;
    prepared_->io_open = &refuseNestedOpen;
    // Without the allow-list every demuxer would be tried: refuse rather than go on.
    prepared_->format_whitelist = av_strdup(audioDemuxerWhitelist);
    if (!prepared_->format_whitelist)
        return false;
    if (limits.maximumBytes > 0)
        prepared_->probesize = limits.maximumBytes;
    if (limits.maximumAnalyzeMicros > 0)
        prepared_->max_analyze_duration = limits.maximumAnalyzeMicros;
    return true;
}

int DemuxerInput::open(const char* name, const AVInputFormat* format)
{
    // prepared_ is cleared before the call because avformat_open_input takes the context over and
    // frees it on failure.
    AVFormatContext* context = std::exchange(prepared_, nullptr);
    if (!context)
        return AVERROR(EINVAL);
    // On failure avformat_open_input frees the context (but never our I/O context).
    const int status = avformat_open_input(&context, name, format, nullptr);
    if (status >= 0)
        format_ = context;
    return status;
}

void DemuxerInput::close()
{
    if (prepared_) {
        // Each context's log budget is dropped before its address can be reused.
        FFmpegLog::forget(prepared_);
        avformat_free_context(std::exchange(prepared_, nullptr));
    }
    if (format_) {
        FFmpegLog::forget(format_);
        avformat_close_input(&format_);
    }
    if (io_) {
        FFmpegLog::forget(io_);
        // avio_context_free leaves the buffer alone, so the buffer is freed first.
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

} // namespace AudioCore
