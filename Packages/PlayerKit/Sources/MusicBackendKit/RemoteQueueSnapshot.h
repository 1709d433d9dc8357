// An output's play queue as a source reports it: a leading part (or all) of the entries, the
// current position and the length of the whole queue.
#pragma once

#include "MusicBackendKit/OutputDevice.h"
#include "MusicBackendKit/RemoteQueueItem.h"
#include "Support/HashCombine.h"

#include <QList>

#include <optional>

namespace MusicBackendKit {

struct RemoteQueueSnapshot {
    OutputDevice::ID output;              // whose queue this is
    QList<RemoteQueueItem> items;         // in queue order; may be a leading part only
    std::optional<qint64> currentIndex;   // absent when nothing is current
    qint64 total = 0;                     // entries in the whole queue
    bool isComplete = false;              // items holds the whole queue

    RemoteQueueSnapshot() = default;
    // An absent total stores the number of items.
    RemoteQueueSnapshot(OutputDevice::ID output, QList<RemoteQueueItem> items,
                        std::optional<qint64> currentIndex, std::optional<qint64> total,
                        bool isComplete)
        : output(std::move(output)), items(std::move(items)), currentIndex(currentIndex),
          total(total.value_or(this->items.size())), isComplete(isComplete)
    {
    }

    // No items, nothing current, total 0, complete.
    static RemoteQueueSnapshot empty(OutputDevice::ID on)
    {
        return RemoteQueueSnapshot(std::move(on), {}, std::nullopt, 0, true);
    }

    friend bool operator==(const RemoteQueueSnapshot&, const RemoteQueueSnapshot&) = default;
    friend size_t qHash(const RemoteQueueSnapshot& s, size_t seed = 0)
    {
        return Support::hashFields(seed, s.output, s.items, s.currentIndex, s.total,
                                   s.isComplete);
    }
};

} // namespace MusicBackendKit
