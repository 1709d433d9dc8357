// One item of the main menu: the command it performs, its title, its check mark, whether it can
// be chosen, and its key equivalent.
#pragma once

#include "SkinKit/Menus/MainMenuCommand.h"
#include "SkinKit/Menus/MainMenuShortcut.h"

#include <QString>
#include <optional>

namespace SkinKit {

struct MainMenuItem {
    enum class CheckState { off, on };

    MainMenuItem(MainMenuCommand command, QString title, bool checked = false,
                 bool isEnabled = true, std::optional<MainMenuShortcut> shortcut = std::nullopt)
        : command(command),
          title(std::move(title)),
          state(checked ? CheckState::on : CheckState::off),
          isEnabled(isEnabled),
          shortcut(std::move(shortcut))
    {
    }

    MainMenuCommand command;
    QString title;
    CheckState state;
    bool isEnabled;
    std::optional<MainMenuShortcut> shortcut;

    bool operator==(const MainMenuItem&) const = default;
};

} // namespace SkinKit
