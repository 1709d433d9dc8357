// Reads a regular file for FFmpeg through a descriptor it owns, by position (pread), so that
// duplicates of the descriptor read elsewhere never move its place and it never moves theirs.
// FFmpeg sees the file as TagTrim's decoding view: no leading ID3v2 tag and no embedded
// pictures, which it has no use for and would otherwise read whole.
// readPacket() and seek() are the callbacks of a DemuxerInput whose opaque pointer is the reader;
// they run on the thread that drives that demuxer.
#pragma once

#include "AudioCore/Import/FileView.h"

#include <cstdint>

namespace AudioCore {

class DescriptorReader {
public:
    // Takes ownership of `descriptor` (closed with the reader); -1 for none.
    explicit DescriptorReader(int descriptor);
    ~DescriptorReader();
    DescriptorReader(const DescriptorReader&) = delete;
    DescriptorReader& operator=(const DescriptorReader&) = delete;

    int descriptor() const { return descriptor_; }
    // True once a read failed (an end of file is no failure): what the demuxer reports after
    // it is a read error, not a verdict on the format.
    bool readFailed() const { return readFailed_; }

    // FFmpeg's read callback: bytes read, AVERROR_EOF at the end, a negative AVERROR on failure.
    static int readPacket(void* opaque, uint8_t* buffer, int size);
    // FFmpeg's seek callback, AVSEEK_SIZE included: the new position or a negative AVERROR.
    static int64_t seek(void* opaque, int64_t offset, int whence);

private:
    int descriptor_;
    FileView view_;
    int64_t position_ = 0;
    bool readFailed_ = false;
};

} // namespace AudioCore
