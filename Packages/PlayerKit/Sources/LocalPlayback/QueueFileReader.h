// Reads the records of queue.json by the file's rules. Strict about everything but an entry's
// "source": a missing key, null or a value of the wrong type for any other member, a bad "id" or
// "mediaID" in any entry, or text that is not JSON makes the whole file unreadable. A source
// that is not {"kind":"file","path":…} leaves only that entry without a path. Keys not listed
// are ignored; null counts as absent for the optional members.
#pragma once

#include "LocalPlayback/StoredQueue.h"

#include <QByteArray>

#include <optional>

namespace LocalPlayback {

class QueueFileReader {
public:
    // The file's records, nothing for an unreadable file. The common forms are read directly
    // (QueueFileDirectReader); everything else through Qt's JSON reader, which then decides.
    static std::optional<StoredQueue> read(const QByteArray& bytes);

    // The same through Qt's JSON reader alone: the reading the direct one is held to.
    static std::optional<StoredQueue> readWithQt(const QByteArray& bytes);
};

} // namespace LocalPlayback
