/*
 * Chooses an OutputMove from the old and new output ids, the old output's playback state and what
 * This Mac is playing.
 */
#include "LibraryBrowser/OutputMove.h"

namespace LibraryBrowser {

using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputDevice;

OutputMove OutputMove::decide(const OutputDevice::ID& from, const OutputDevice::ID& to, NowPlaying::State sourceState,
                              ThisMacFeed thisMacFeed)
{
    // Same output, or nothing playing, leaves nothing to carry over.
    if (from == to || sourceState == NowPlaying::State::stopped)
        return select();
    // Local files only stay put when leaving This Mac while it plays them.
    if (from == OutputDevice::thisMacID() && thisMacFeed == ThisMacFeed::local)
        return keepLocal();
    // A paused queue moves as transfer(false); a playing one moves as transfer(true).
    return transfer(sourceState != NowPlaying::State::paused);
}

} // namespace LibraryBrowser
