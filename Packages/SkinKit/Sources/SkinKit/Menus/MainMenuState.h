// The small snapshot of the player's state that the main menu's check marks and enabled flags
// follow. The player model builds it each time the menu opens.
#pragma once

#include "SkinKit/Display/TimeMode.h"

namespace SkinKit {

struct MainMenuState {
    TimeMode timeMode = TimeMode::elapsed;
    bool isEQWindowOpen = false;
    bool isPlaylistWindowOpen = false;
    bool isMainShaded = false;
    bool isEQShaded = false;
    bool isPlaylistShaded = false;
    bool isRepeating = false;
    bool isShuffled = false;
    bool canNavigateSkins = false;  // next, previous and random skin are possible
    bool isAlwaysOnTop = false;
    bool isDoubleSize = false;
    bool canCheckForUpdates = false;

    bool operator==(const MainMenuState&) const = default;
};

} // namespace SkinKit
