// Which parts of an audio file's leading tags a reader sees. A leading ID3v2 tag (of any file)
// and FLAC's metadata blocks are looked at header by header, without reading what they hold:
// a picture above the cap, and whatever would take the kept metadata past the cap, is left out
// of the view (one log line each), and the headers around it are mended so that the view is a
// well-formed file. Everything after the leading metadata (the audio, trailing tags) is kept.
// Damage the walk cannot follow ends it: the rest of the metadata is kept only when it fits the
// cap.
//
// The tag reader sees pictures up to the cap; the decoder sees no pictures and no ID3v2 tag at
// all (it needs neither), so the tags are read once per file, by the tag reader.
#pragma once

#include "AudioCore/Import/FileView.h"

#include <QString>

namespace AudioCore {

class TagTrim {
public:
    // The largest embedded picture a reader takes, and the most leading metadata it keeps.
    static constexpr qint64 defaultCapBytes = 16 * 1024 * 1024;

    struct Limits {
        qint64 pictureBytes = defaultCapBytes; // pictures above it are left out
        qint64 metadataBytes = defaultCapBytes; // kept ID3v2 frames, kept FLAC blocks
        bool keepsID3v2 = true; // false: a leading ID3v2 tag is left out whole
    };

    // What the tag reader sees, and what the decoder sees.
    static Limits forTags() { return {}; }
    static Limits forDecoding() { return {0, defaultCapBytes, false}; }

    // The view of the open regular file `descriptor` of `fileBytes` bytes. What is left out is
    // logged with `name`, unless it is empty.
    static FileView view(int descriptor, qint64 fileBytes, const Limits& limits, const QString& name);
};

} // namespace AudioCore
