// An FFmpeg demuxer over I/O of our own, with the settings every reader of outside bytes uses:
// FFmpeg reads only through the read and seek callbacks it is given (never a path or URL of its
// own), picks only among the plain audio demuxers of audioDemuxerWhitelist, and every nested open
// is refused, so no file can make it open another file or a URL. FFmpeg's log goes to
// FFmpegLog's category, with a few lines at most for the demuxer.
//
// Opening is two steps, so that a reader can tell its own lack of memory (prepare) from the
// demuxer's verdict on the bytes (open). Not thread-safe; one reader owns it.
#pragma once

#include <cstdint>

struct AVFormatContext;
struct AVInputFormat;
struct AVIOContext;

namespace AudioCore {

// What opening a demuxer may read to find the streams; 0 keeps FFmpeg's own limit.
struct DemuxerProbeLimits {
    int64_t maximumBytes = 0;
    int64_t maximumAnalyzeMicros = 0;
};

class DemuxerInput {
public:
    using ReadPacket = int (*)(void* opaque, uint8_t* buffer, int size);
    using Seek = int64_t (*)(void* opaque, int64_t offset, int whence);

    DemuxerInput() = default;
    ~DemuxerInput();
    DemuxerInput(const DemuxerInput&) = delete;
    DemuxerInput& operator=(const DemuxerInput&) = delete;

    // Closes what was open, then sets up our I/O context (a buffer of `bufferBytes`) over `read`
    // and `seek`, which get `opaque`, and a demuxer context on it. False when out of memory.
    bool prepare(void* opaque, ReadPacket read, Seek seek, int bufferBytes, DemuxerProbeLimits limits = {});
    // Opens the prepared demuxer: `name` is all FFmpeg sees of the file (a probe hint at most),
    // `format` the demuxer to use, or null to probe among the allowed ones. Answers FFmpeg's
    // status; on failure the I/O context stays until the next prepare() or close().
    int open(const char* name, const AVInputFormat* format);
    // Closes the demuxer and frees the I/O context and its buffer.
    void close();

    // Null until open() succeeded.
    AVFormatContext* format() const { return format_; }
    // Null until prepare() succeeded.
    AVIOContext* io() const { return io_; }

private:
    AVIOContext* io_ = nullptr;
    AVFormatContext* prepared_ = nullptr; // set up, not opened yet
    AVFormatContext* format_ = nullptr;
};

} // namespace AudioCore
