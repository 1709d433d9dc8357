// The saved form of the local play queue: its tracks in queue order with their library
// identities, the current row, the repeat mode and the shuffle flag. Equal when all four are
// equal, tracks compared by every field.
#pragma once

#include "AudioCore/RepeatMode.h"
#include "LocalPlayback/LocalQueueItem.h"

#include <QList>

#include <optional>

namespace LocalPlayback {

struct QueueSnapshot {
    // The version written to every queue file and the only one read back.
    static constexpr int currentVersion = 1;

    QList<LocalQueueItem> items;
    std::optional<int> currentIndex;
    AudioCore::RepeatMode repeatMode = AudioCore::RepeatMode::off;
    bool isShuffled = false;

    bool operator==(const QueueSnapshot&) const = default;
};

} // namespace LocalPlayback
