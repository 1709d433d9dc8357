// The player's transport state and the format of what is playing.
#pragma once

namespace AudioCore {

enum class PlaybackState { stopped, loading, playing, paused };

struct PlaybackFormat {
    double sampleRate = 0; // hertz
    int channels = 0;

    bool operator==(const PlaybackFormat&) const = default;
};

} // namespace AudioCore
