// The records of queue.json as read from the file, before its entries become queue items: the
// version is not yet checked, ids are neither settled nor made unique, and an entry whose source
// was missing or of another kind is still there, without a path.
#pragma once

#include "AudioCore/Track.h"
#include "MusicBackendKit/MediaID.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace LocalPlayback {

struct StoredQueue {
    struct Item {
        std::optional<QUuid> id;
        AudioCore::Track track; // every field but id and source
        std::optional<QString> sourcePath; // the path of a file source; absent for any other
        std::optional<MusicBackendKit::MediaID> mediaID;

        bool operator==(const Item&) const = default;
    };

    qint64 version = 0;
    std::optional<qint64> currentIndex;
    QString repeatName;
    bool shuffle = false;
    QList<Item> items;

    bool operator==(const StoredQueue&) const = default;
};

} // namespace LocalPlayback
