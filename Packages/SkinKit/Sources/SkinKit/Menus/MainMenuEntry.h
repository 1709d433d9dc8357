// One entry of the main menu's tree: an item, a titled submenu with its own entries, or a
// separator.
#pragma once

#include "SkinKit/Menus/MainMenuItem.h"

#include <QString>
#include <optional>
#include <vector>

namespace SkinKit {

struct MainMenuEntry {
    enum class Kind { item, submenu, separator };

    MainMenuEntry(MainMenuItem item) : kind(Kind::item), item(std::move(item)) {}
    MainMenuEntry(QString title, std::vector<MainMenuEntry> children)
        : kind(Kind::submenu), title(std::move(title)), children(std::move(children))
    {
    }
    static MainMenuEntry separator() { return MainMenuEntry(); }

    Kind kind;
    std::optional<MainMenuItem> item;     // Kind::item only
    QString title;                        // Kind::submenu only
    std::vector<MainMenuEntry> children;  // Kind::submenu only

    bool operator==(const MainMenuEntry&) const = default;

private:
    MainMenuEntry() : kind(Kind::separator) {}
};

} // namespace SkinKit
