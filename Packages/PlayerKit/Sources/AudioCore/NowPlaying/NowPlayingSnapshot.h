// What the system's Now Playing display shows: the local player's current track, or a remote
// output's state handed in by the application.
#pragma once

#include "AudioCore/PlaybackState.h"

#include <QString>

#include <optional>

namespace AudioCore {

struct NowPlayingSnapshot {
    QString title;
    QString artist;
    std::optional<QString> album;
    double duration = 0; // seconds
    double elapsed = 0;  // seconds
    PlaybackState state = PlaybackState::stopped;

    bool operator==(const NowPlayingSnapshot&) const = default;
};

} // namespace AudioCore
