/*
 * Copies a snapshot's text, duration and elapsed time into display entries and derives the rate
 * from its state. The artwork is left empty for the caller to add.
 */
#include "AudioCore/NowPlaying/NowPlayingInfoBuilder.h"

namespace AudioCore {

NowPlayingInfo NowPlayingInfoBuilder::info(const NowPlayingSnapshot& snapshot)
{
    NowPlayingInfo info;
    info.title = snapshot.title;
    info.artist = snapshot.artist;
    info.albumTitle = snapshot.album;
    info.playbackDuration = snapshot.duration;
    info.elapsedPlaybackTime = snapshot.elapsed;
    // Only the playing state gives rate 1. Every other state gives 0, so the display holds the
    // elapsed time still.
    info.playbackRate = snapshot.state == PlaybackState::playing ? 1.0 : 0.0;
    info.defaultPlaybackRate = 1.0;
    info.mediaType = 1;
    return info;
}

} // namespace AudioCore
