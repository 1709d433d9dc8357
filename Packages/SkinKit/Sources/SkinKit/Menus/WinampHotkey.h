// The classic single-key player shortcuts of the skinned windows.
#pragma once

#include "Support/AllCases.h"

#include <array>

namespace SkinKit {

// Twelve hotkeys. In WinampHotkeys::hotkey the four arrow keys give seekBack, seekForward,
// volumeUp and volumeDown, and single letters give the other eight.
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

} // namespace SkinKit

namespace Support {

// Lists every case in declaration order. The array size of 12 must be kept equal to the number of
// enum cases when a case is added or removed.
template <>
inline constexpr std::array<SkinKit::WinampHotkey, 12> allCases<SkinKit::WinampHotkey>{
    SkinKit::WinampHotkey::previous,     SkinKit::WinampHotkey::play,
    SkinKit::WinampHotkey::pause,        SkinKit::WinampHotkey::stop,
    SkinKit::WinampHotkey::next,         SkinKit::WinampHotkey::seekBack,
    SkinKit::WinampHotkey::seekForward,  SkinKit::WinampHotkey::volumeUp,
    SkinKit::WinampHotkey::volumeDown,   SkinKit::WinampHotkey::toggleShuffle,
    SkinKit::WinampHotkey::toggleRepeat, SkinKit::WinampHotkey::openFile,
};

} // namespace Support
