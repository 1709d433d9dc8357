// The result of one local import: the imported tracks in input order and every file that was
// not imported, with a short reason. Plain values, safe to hand from one thread to another.
#pragma once

#include "AudioCore/Track.h"

#include <QList>
#include <QString>

namespace AudioCore {

// One file that was not imported.
struct SkippedFile {
    QString url; // absolute local path of the file, playlist or playlist entry
    QString reason; // a short lower-case phrase, or the file reader's error description

    bool operator==(const SkippedFile&) const = default;
};

struct LocalImport {
    QList<Track> tracks; // in input order
    QList<SkippedFile> skipped; // playlist expansion's first, then the importer's in input order

    bool operator==(const LocalImport&) const = default;
};

} // namespace AudioCore
