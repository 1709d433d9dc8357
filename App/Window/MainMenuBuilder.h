// Turns the skin main menu's tree of entries into a QMenu whose items run a given function with
// their command. Built fresh for every pop-up from the player's current menu state, so check
// marks and enabled states are always current; the caller deletes the menu when it closes.
#pragma once

#include "SkinKit/Menus/MainMenuCommand.h"
#include "SkinKit/Menus/MainMenuEntry.h"

#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace Tavlen {

class MainMenuBuilder {
public:
    using Perform = std::function<void(SkinKit::MainMenuCommand)>;

    // A new menu (parented to `parent` when given): items enabled exactly as the entries say,
    // checkable and checked only when their state is on, with their shortcut shown; separators;
    // submenus built the same way with the same `perform`. Every title is escaped (MenuTitle) and
    // has no mnemonic yet: the caller gives the letters once the application's items have joined.
    static QMenu* menu(const std::vector<SkinKit::MainMenuEntry>& entries, const Perform& perform,
                       QWidget* parent = nullptr);

private:
    static void fill(QMenu& menu, const std::vector<SkinKit::MainMenuEntry>& entries,
                     const Perform& perform);
};

} // namespace Tavlen
