// Turns what is shown into the entries the Now Playing display takes.
#pragma once

#include "AudioCore/NowPlaying/NowPlayingInfo.h"
#include "AudioCore/NowPlaying/NowPlayingSnapshot.h"

namespace AudioCore {

class NowPlayingInfoBuilder {
public:
    // Title, artist, duration, elapsed, rate (1 playing, else 0), default rate 1, media type
    // audio, and the album only when the snapshot has one. No artwork.
    static NowPlayingInfo info(const NowPlayingSnapshot& snapshot);
};

} // namespace AudioCore
