// The classic single-key player shortcuts of the skinned windows.
#pragma once

#include <array>

namespace SkinKit {

enum class WinampHotkey {
    previous,
    play,
    pause,
    stop,
    next,
    seekBack,
    seekForward,
    volumeUp,
    volumeDown,
    toggleShuffle,
    toggleRepeat,
    openFile,
};

// Every hotkey, in declaration order.
inline constexpr std::array<WinampHotkey, 12> allWinampHotkeys{
    WinampHotkey::previous,   WinampHotkey::play,          WinampHotkey::pause,
    WinampHotkey::stop,       WinampHotkey::next,          WinampHotkey::seekBack,
    WinampHotkey::seekForward, WinampHotkey::volumeUp,     WinampHotkey::volumeDown,
    WinampHotkey::toggleShuffle, WinampHotkey::toggleRepeat, WinampHotkey::openFile,
};

} // namespace SkinKit
