// An audio file opened for TagLib: a regular file only (opening never waits on a FIFO), read
// through the tag reader's view (TagTrim::forTags), so a picture above the cap is never read.
// Whoever reads tags or pictures from a file on disk opens it here.
#pragma once

#include "AudioCore/Import/FileViewStream.h"

#include <QString>

#include <memory>

namespace AudioCore {

class TaggedFile {
public:
    // The file at `path`, or null when it is not a regular file that can be read.
    static std::unique_ptr<TaggedFile> open(const QString& path);
    ~TaggedFile();
    TaggedFile(const TaggedFile&) = delete;
    TaggedFile& operator=(const TaggedFile&) = delete;

    // The stream to hand to TagLib::FileRef; it lives as long as this object.
    TagLib::IOStream* stream() { return &stream_; }

private:
    TaggedFile(int descriptor, FileView view, QByteArray name);

    int descriptor_;
    FileViewStream stream_;
};

} // namespace AudioCore
