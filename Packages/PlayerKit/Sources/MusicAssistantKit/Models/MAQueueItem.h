// One entry of a player queue. Its media item is kept unread as JSON of any kind; a missing or
// null "media_item" leaves it absent.
#pragma once

#include "MusicAssistantKit/MAJSON.h"
#include "MusicAssistantKit/Models/MAMediaItemImage.h"
#include "MusicAssistantKit/Models/MATrack.h"

#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MADecodePath;

struct MAQueueItem {
    std::optional<QString> queueID;
    QString queueItemID;
    std::optional<QString> name;
    std::optional<double> duration;
    std::optional<MAJSON> mediaItem;
    std::optional<MAMediaItemImage> image;
    std::optional<qint64> index;
    std::optional<bool> available;

    // The media item read as a track; none when it is absent or not a readable track (the
    // decoding failure is not reported).
    std::optional<MATrack> track() const;

    // Throws MADecodeError; reads the fields in declaration order, the first failure wins.
    static MAQueueItem fromJSON(const MAJSON& json, const MADecodePath& path);
    void write(QString& out) const;

    friend bool operator==(const MAQueueItem&, const MAQueueItem&) = default;
};

size_t qHash(const MAQueueItem& value, size_t seed = 0);

} // namespace MusicAssistantKit
