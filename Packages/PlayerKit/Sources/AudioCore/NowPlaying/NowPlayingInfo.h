// The entries the Now Playing display gets for one item: exactly what NowPlayingInfoBuilder
// makes of a snapshot, plus the artwork when there is one.
#pragma once

#include "AudioCore/NowPlaying/NowPlayingArtwork.h"

#include <QString>

#include <optional>

namespace AudioCore {

struct NowPlayingInfo {
    QString title;
    QString artist;
    std::optional<QString> albumTitle;
    double playbackDuration = 0;       // seconds
    double elapsedPlaybackTime = 0;    // seconds, true at the moment of publication
    double playbackRate = 0;           // 1 while playing, else 0
    double defaultPlaybackRate = 1;
    unsigned mediaType = 1;            // audio
    std::optional<NowPlayingArtwork> artwork;

    bool operator==(const NowPlayingInfo&) const = default;
};

} // namespace AudioCore
