// The state of one queue of the Music Assistant server: shuffle, repeat, position, elapsed time,
// state text, and the current and next entries.
#pragma once

#include "MusicAssistantKit/Models/MAQueueItem.h"

#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAJSON;
class MADecodePath;

struct MAPlayerQueue {
    QString queueID;
    std::optional<bool> active;
    std::optional<QString> displayName;
    std::optional<bool> available;
    std::optional<qint64> items;
    std::optional<bool> shuffleEnabled;
    std::optional<QString> repeatMode;
    std::optional<qint64> currentIndex;
    std::optional<double> elapsedTime;
    std::optional<double> elapsedTimeLastUpdated;
    std::optional<QString> state;
    std::optional<MAQueueItem> currentItem;
    std::optional<MAQueueItem> nextItem;

    // Throws MADecodeError; reads the fields in declaration order, the first failure wins.
    static MAPlayerQueue fromJSON(const MAJSON& json, const MADecodePath& path);
    void write(QString& out) const;

    friend bool operator==(const MAPlayerQueue&, const MAPlayerQueue&) = default;
};

size_t qHash(const MAPlayerQueue& value, size_t seed = 0);

} // namespace MusicAssistantKit
