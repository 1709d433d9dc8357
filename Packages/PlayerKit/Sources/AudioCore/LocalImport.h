// The result of one local import: the imported tracks in input order and every file that was
// not imported, with a short reason.
#pragma once

#include "AudioCore/Track.h"

#include <QList>
#include <QUrl>

namespace AudioCore {

struct SkippedFile {
    QUrl url; // the file, playlist or playlist entry that was not imported
    QString reason; // a short lower-case phrase, or the file reader's error description

    bool operator==(const SkippedFile&) const = default;
};

struct LocalImport {
    QList<Track> tracks;
    QList<SkippedFile> skipped;

    bool operator==(const LocalImport&) const = default;
};

} // namespace AudioCore
