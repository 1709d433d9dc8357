// One failure the player reports: the track that failed (the queue's current track then), the
// error's user-facing description, how many failures in a row this one makes, and whether the
// player moved on to the next track (true) or stopped (false).
#pragma once

#include "AudioCore/Track.h"

#include <optional>

namespace AudioCore {

struct PlaybackFailure {
    std::optional<Track> track;
    QString message;
    int consecutiveFailures = 0;
    bool skipped = false;

    bool operator==(const PlaybackFailure&) const = default;
};

} // namespace AudioCore
