// What an item of the skin's main (options) menu asks the player to do.
#pragma once

namespace SkinKit {

enum class MainMenuCommand {
    about,
    checkForUpdates,
    openFiles,
    addFiles,
    toggleEQWindow,
    togglePlaylistWindow,
    openSkin,
    nextSkin,
    previousSkin,
    randomSkin,
    timeElapsed,
    timeRemaining,
    toggleAlwaysOnTop,
    toggleDoubleSize,
    toggleMainShade,
    toggleEQShade,
    togglePlaylistShade,
    toggleRepeat,
    toggleShuffle,
    previous,
    play,
    pause,
    stop,
    next,
    quit,
};

} // namespace SkinKit
