#include "AudioCore/Import/DescriptorReader.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

namespace AudioCore {

DescriptorReader::~DescriptorReader()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

int DescriptorReader::readPacket(void* opaque, uint8_t* buffer, int size)
{
    auto* reader = static_cast<DescriptorReader*>(opaque);
    for (;;) {
        const ssize_t count = ::pread(reader->descriptor_, buffer, size_t(size), off_t(reader->position_));
        if (count > 0) {
            reader->position_ += count;
            return int(count);
        }
        if (count == 0)
            return AVERROR_EOF;
        if (errno == EINTR)
            continue;
        reader->readFailed_ = true;
        return AVERROR(errno);
    }
}

int64_t DescriptorReader::seek(void* opaque, int64_t offset, int whence)
{
    auto* reader = static_cast<DescriptorReader*>(opaque);
    whence &= ~AVSEEK_FORCE;
    struct stat info {};
    if (whence == AVSEEK_SIZE || whence == SEEK_END) {
        if (::fstat(reader->descriptor_, &info) != 0)
            return AVERROR(errno);
        if (whence == AVSEEK_SIZE)
            return int64_t(info.st_size);
    }
    int64_t target = offset;
    if (whence == SEEK_CUR)
        target = reader->position_ + offset;
    else if (whence == SEEK_END)
        target = int64_t(info.st_size) + offset;
    else if (whence != SEEK_SET)
        return AVERROR(EINVAL);
    if (target < 0)
        return AVERROR(EINVAL);
    reader->position_ = target;
    return target;
}

} // namespace AudioCore
