// The skin's main (options) menu as a tree that knows nothing of any toolkit: the skinned windows
// turn it into a native menu, and the player model performs the command of the chosen item. The
// tree is fixed; only check marks and enabled flags follow the state. Built fresh on every call.
#pragma once

#include "SkinKit/Menus/MainMenuEntry.h"

#include <vector>

namespace SkinKit {

struct MainMenuState;

class MainMenu {
public:
    static std::vector<MainMenuEntry> entries(const MainMenuState& state);
    static std::vector<MainMenuEntry> skinsEntries(const MainMenuState& state);
    static std::vector<MainMenuEntry> optionsEntries(const MainMenuState& state);
    static std::vector<MainMenuEntry> playbackEntries();
};

} // namespace SkinKit
