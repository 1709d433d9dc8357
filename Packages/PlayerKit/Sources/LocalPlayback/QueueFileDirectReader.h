// Reads queue.json straight into its records, without Qt's JSON document in between: a queue of
// ten thousand entries read through QJsonDocument spent most of its time building Qt's tree,
// looking members up in it and freeing it again.
//
// It gives exactly the records QueueFileReader::readWithQt gives, or nothing: it takes the forms
// the writer produces and plain variations of them (whitespace between tokens, members in any
// order, the simple escapes) and declines everything else: any error, unknown or repeated keys,
// null, numbers that need Qt's own rules, escapes it does not know, noncharacters, an "id" that
// is not a plain UUID text, a source of another shape. The caller then reads the text through
// Qt's reader, which decides.
#pragma once

#include "LocalPlayback/StoredQueue.h"

#include <QByteArrayView>

#include <optional>

namespace LocalPlayback {

class QueueFileDirectReader {
public:
    static std::optional<StoredQueue> read(QByteArrayView utf8);
};

} // namespace LocalPlayback
