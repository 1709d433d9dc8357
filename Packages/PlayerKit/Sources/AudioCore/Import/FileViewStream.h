// A read-only TagLib stream over a FileView of an open regular file: TagLib reads the file
// through the descriptor and the view, never by opening the path itself.
#pragma once

#include "AudioCore/Import/FileView.h"

#include <QByteArray>

#include <taglib/tiostream.h>

namespace AudioCore {

class FileViewStream : public TagLib::IOStream {
public:
    // `descriptor` stays the caller's; `name` (the file's encoded path) tells TagLib the type.
    FileViewStream(int descriptor, FileView view, QByteArray name);

    TagLib::FileName name() const override;
    TagLib::ByteVector readBlock(unsigned long length) override;
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return descriptor_ >= 0; }
    void seek(long offset, Position from = Beginning) override;
    long tell() const override;
    long length() override;
    void truncate(long) override {}

private:
    int descriptor_;
    FileView view_;
    QByteArray name_;
    qint64 position_ = 0;
};

} // namespace AudioCore
