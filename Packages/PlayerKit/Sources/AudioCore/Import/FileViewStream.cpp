/*
 * Serves TagLib's reads from the view at a position kept here, so TagLib never moves the
 * descriptor. The write calls are ignored.
 */
#include "AudioCore/Import/FileViewStream.h"

#include <algorithm>

namespace AudioCore {

FileViewStream::FileViewStream(int descriptor, FileView view, QByteArray name)
    : descriptor_(descriptor), view_(std::move(view)), name_(std::move(name))
{
}

TagLib::FileName FileViewStream::name() const
{
    return name_.constData();
}

TagLib::ByteVector FileViewStream::readBlock(unsigned long length)
{
    // Never more than the view holds: TagLib asks for sizes that damaged headers state.
    const qint64 wanted = std::clamp<qint64>(view_.size() - position_, 0, qint64(std::min<unsigned long>(length, LONG_MAX)));
    if (wanted == 0)
        return TagLib::ByteVector();
    TagLib::ByteVector bytes(static_cast<unsigned int>(wanted));
    const qint64 got = view_.read(descriptor_, position_, bytes.data(), wanted);
    // On a read error or at the end, the result is an empty vector and the position does not move.
    if (got <= 0)
        return TagLib::ByteVector();
    bytes.resize(static_cast<unsigned int>(got));
    position_ += got;
    return bytes;
}

void FileViewStream::seek(long offset, Position from)
{
    qint64 target = offset;
    if (from == Current)
        target += position_;
    else if (from == End)
        target += view_.size();
    // Seeking past the end is kept, and later reads there return empty. Negative targets become 0.
    position_ = std::max<qint64>(target, 0);
}

long FileViewStream::tell() const
{
    return long(position_);
}

long FileViewStream::length()
{
    return long(view_.size());
}

} // namespace AudioCore
