// Finding the skin archives of a corpus folder, in a fixed order, and hashing them.
//
// scan() lists every regular file below the folder whose extension is "wsz" or "zip" (any
// case), skipping hidden entries and folders, not following linked folders, and passing over
// anything it cannot read. Each entry carries its path relative to the corpus folder (from the
// resolved path when that lies inside the corpus, else from the path as enumerated) and its
// location as enumerated. Entries come out sorted by relative path in Unicode scalar order after
// NFC composition ("B.wsz" before "a.wsz", "skins.zip" before "skins/x.wsz"); a path met twice
// (a link to an archive inside the corpus) is listed once. A file name that is not valid UTF-8
// cannot be carried by the listing's text paths: it is left out with a logged warning.
//
// files() turns entries into CorpusFile values: the MD5 of each file's bytes, or, when the file
// cannot be read, the MD5 of its relative path text (so it still gets a distinct key and goes
// on to fail when it is opened); the size, 0 when it cannot be read. Files are hashed one at a
// time, streamed rather than mapped (a mapped file truncated meanwhile would end the process
// with SIGBUS).
#pragma once

#include "SkinKit/Tooling/CorpusFile.h"

#include <QList>
#include <QString>
#include <optional>

namespace SkinKit {

class CorpusListing {
public:
    struct Entry {
        QString path; // relative to the corpus folder, "/" separated, no leading "/"
        QString url;  // the file's location as enumerated
        bool operator==(const Entry&) const = default;
    };

    static QList<Entry> scan(const QString& root);
    static QList<CorpusFile> files(const QList<Entry>& entries);

    // 32 lowercase hexadecimal digits; nothing when the file cannot be read.
    static std::optional<QString> md5Hex(const QString& filePath);

    // The order of listing paths: Unicode scalar values after NFC composition.
    static QList<uint> orderKey(const QString& path);
};

} // namespace SkinKit
