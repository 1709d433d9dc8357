/*
 * Opens a path as a regular file, sizes it with fstat and wraps the descriptor in a stream over
 * the tag reader's trimmed view. The object owns the descriptor and closes it when destroyed.
 */
#include "AudioCore/Import/TaggedFile.h"

#include "AudioCore/Import/TagTrim.h"
#include "AudioCore/PathParts.h"
#include "Support/RegularFile.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace AudioCore {

std::unique_ptr<TaggedFile> TaggedFile::open(const QString& path)
{
    int descriptor = -1;
    try {
        descriptor = Support::openRegularFile(path);
    } catch (const Support::RegularFileError&) {
        return nullptr;
    }
    struct stat info {};
    // No object owns the descriptor yet, so a failed stat closes it here.
    if (::fstat(descriptor, &info) != 0) {
        ::close(descriptor);
        return nullptr;
    }
    FileView view = TagTrim::view(descriptor, qint64(info.st_size), TagTrim::forTags(), PathParts::fileName(path));
    return std::unique_ptr<TaggedFile>(new TaggedFile(descriptor, std::move(view), QFile::encodeName(path)));
}

TaggedFile::TaggedFile(int descriptor, FileView view, QByteArray name)
    : descriptor_(descriptor), stream_(descriptor, std::move(view), std::move(name))
{
}

TaggedFile::~TaggedFile()
{
    ::close(descriptor_);
}

} // namespace AudioCore
