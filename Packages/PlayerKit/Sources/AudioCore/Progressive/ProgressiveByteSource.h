// The bytes of an audio file that is still arriving (typically downloading) while it plays.
// The reader that parses such a file and the feeder that decodes it call these members from
// their own threads; an implementation must be safe for calls from several threads at once.
#pragma once

#include "AudioCore/Progressive/ProgressiveWaitOutcome.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <chrono>

namespace AudioCore {

class ProgressiveByteSource {
public:
    virtual ~ProgressiveByteSource() = default;

    // Total size of the file in bytes; known from the start and constant.
    virtual qint64 finalSize() const = 0;

    // Length of the prefix [0, availableBytes) that can be read now. Never shrinks; equals
    // finalSize() once the whole file is there.
    virtual qint64 availableBytes() const = 0;

    // The file's name extension without the dot ("mp3"); the reader's type hint.
    virtual QString fileExtension() const = 0;

    // Blocks the calling thread until availableBytes() >= endOffset (available), the timeout
    // passes (timedOut), waits were cancelled (cancelled) or the transfer failed (failed).
    virtual ProgressiveWaitOutcome waitForBytes(qint64 endOffset,
                                                std::chrono::duration<double> timeout) = 0;

    // Copies bytes [position, position + count) into the destination and answers how many were
    // copied. Called only for bytes inside the available prefix. Throws on failure.
    virtual qint64 read(char* destination, qint64 position, qint64 count) = 0;

    // Obtains the bytes [lower, upper) independently of the growing prefix (a ranged request);
    // the result is exactly upper - lower bytes long. Throws on failure.
    virtual QByteArray fetch(qint64 lower, qint64 upper) = 0;

    // From now on, current and later waitForBytes() calls return cancelled promptly.
    virtual void cancelWaits() = 0;

    // The reader and the player are done with the source; no further calls follow.
    virtual void close() = 0;
};

} // namespace AudioCore
