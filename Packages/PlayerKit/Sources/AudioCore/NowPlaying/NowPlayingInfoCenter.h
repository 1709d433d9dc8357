// The seam to the system's Now Playing display: what is playing and whether it plays. The
// bridge publishes through it on the main thread, on every player event (never on time
// updates); each publication carries the elapsed time with the playback rate, so the display
// advances the time itself. MprisNowPlayingCenter is the desktop's implementation.
#pragma once

#include "AudioCore/NowPlaying/NowPlayingInfo.h"

#include <optional>

namespace AudioCore {

enum class NowPlayingPlaybackState { playing = 1, paused = 2, stopped = 3 };

class NowPlayingInfoCenter {
public:
    virtual ~NowPlayingInfoCenter() = default;

    // Shows `info`, or nothing when it is absent. Main thread.
    virtual void setNowPlayingInfo(const std::optional<NowPlayingInfo>& info) = 0;
    // Main thread; called right after setNowPlayingInfo at each publication.
    virtual void setPlaybackState(NowPlayingPlaybackState state) = 0;
};

} // namespace AudioCore
