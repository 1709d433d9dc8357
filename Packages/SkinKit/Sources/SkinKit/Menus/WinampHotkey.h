// The classic single-key player shortcuts of the skinned windows.
#pragma once

#include "SkinKit/AllCases.h"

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

template <>
inline constexpr std::array<WinampHotkey, 12> allCases<WinampHotkey>{
    WinampHotkey::previous,      WinampHotkey::play,         WinampHotkey::pause,
    WinampHotkey::stop,          WinampHotkey::next,         WinampHotkey::seekBack,
    WinampHotkey::seekForward,   WinampHotkey::volumeUp,     WinampHotkey::volumeDown,
    WinampHotkey::toggleShuffle, WinampHotkey::toggleRepeat, WinampHotkey::openFile,
};

} // namespace SkinKit
