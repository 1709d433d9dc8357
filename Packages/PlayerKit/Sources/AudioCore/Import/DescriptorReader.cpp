/*
 * Serves FFmpeg's read and seek callbacks from the reader's own position_ over a trimmed FileView.
 * Reads go through the view at position_ and advance it. Seeks only set position_, and sizes are
 * the view's, not the file's.
 */
#include "AudioCore/Import/DescriptorReader.h"

#include "AudioCore/Import/TagTrim.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

namespace AudioCore {

DescriptorReader::DescriptorReader(int descriptor) : descriptor_(descriptor)
{
    struct stat info {};
    // When there is no descriptor or fstat fails, view_ stays default-constructed.
    if (descriptor_ >= 0 && ::fstat(descriptor_, &info) == 0)
        view_ = TagTrim::view(descriptor_, qint64(info.st_size), TagTrim::forDecoding(), QString());
}

DescriptorReader::~DescriptorReader()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

int DescriptorReader::readPacket(void* opaque, uint8_t* buffer, int size)
{
    auto* reader = static_cast<DescriptorReader*>(opaque);
    // Loops only to retry a read interrupted by a signal.
    for (;;) {
        const qint64 count = reader->view_.read(reader->descriptor_, reader->position_,
                                                reinterpret_cast<char*>(buffer), size);
        if (count > 0) {
            reader->position_ += count;
            return int(count);
        }
        // A read of zero bytes is the end of the view and is reported as AVERROR_EOF.
        if (count == 0)
            return AVERROR_EOF;
        if (errno == EINTR)
            continue;
        // The flag lets AudioFile report a later demuxer failure as unreadable rather than
        // notAudio.
        reader->readFailed_ = true;
        return AVERROR(errno);
    }
}

int64_t DescriptorReader::seek(void* opaque, int64_t offset, int whence)
{
    auto* reader = static_cast<DescriptorReader*>(opaque);
    // Every seek only sets position_, so the force flag changes nothing.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return reader->view_.size();
    int64_t target = offset;
    if (whence == SEEK_CUR)
        target = reader->position_ + offset;
    else if (whence == SEEK_END)
        target = reader->view_.size() + offset;
    else if (whence != SEEK_SET)
        return AVERROR(EINVAL);
    // Only negative targets are refused.
    if (target < 0)
        return AVERROR(EINVAL);
    reader->position_ = target;
    return target;
}

} // namespace AudioCore
