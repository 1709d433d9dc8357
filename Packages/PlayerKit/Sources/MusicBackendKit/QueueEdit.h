// An edit the player asks a source to make to an output's play queue.
#pragma once

#include "MusicBackendKit/RemoteQueueItem.h"
#include "Support/HashCombine.h"

#include <QList>
#include <QString>

namespace MusicBackendKit {

struct QueueEdit {
    enum class Kind {
        play,    // start playback at `index`
        remove,  // remove `items` (given whole; the source addresses them by id)
        move,    // move the entry `itemID` by `shift` places (negative: toward the start)
        clear,   // empty the queue
    };

    Kind kind = Kind::clear;
    qint64 index = 0;
    QList<RemoteQueueItem> items;
    QString itemID;
    qint64 shift = 0;

    static QueueEdit play(qint64 index) { return {Kind::play, index, {}, {}, 0}; }
    static QueueEdit remove(QList<RemoteQueueItem> items)
    {
        return {Kind::remove, 0, std::move(items), {}, 0};
    }
    static QueueEdit move(QString itemID, qint64 shift)
    {
        return {Kind::move, 0, {}, std::move(itemID), shift};
    }
    static QueueEdit clear() { return {Kind::clear, 0, {}, {}, 0}; }

    friend bool operator==(const QueueEdit&, const QueueEdit&) = default;
    friend size_t qHash(const QueueEdit& e, size_t seed = 0)
    {
        return Support::hashFields(seed, static_cast<int>(e.kind), e.index, e.items, e.itemID,
                                   e.shift);
    }
};

} // namespace MusicBackendKit
