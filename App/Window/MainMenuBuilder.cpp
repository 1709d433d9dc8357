/*
 * Builds QMenus recursively from the skin's main menu entries.
 */
#include "Window/MainMenuBuilder.h"

#include "Widgets/MenuTitle.h"

#include <QAction>
#include <QMenu>

namespace Tavlen {

QMenu* MainMenuBuilder::menu(const std::vector<SkinKit::MainMenuEntry>& entries,
                             const Perform& perform, QWidget* parent)
{
    auto* result = new QMenu(parent);
    fill(*result, entries, perform);
    return result;
}

void MainMenuBuilder::fill(QMenu& menu, const std::vector<SkinKit::MainMenuEntry>& entries,
                           const Perform& perform)
{
    using Kind = SkinKit::MainMenuEntry::Kind;
    for (const SkinKit::MainMenuEntry& entry : entries) {
        switch (entry.kind) {
        case Kind::item: {
            // An item entry's item is dereferenced without a check; entries of kind item must
            // carry one.
            const SkinKit::MainMenuItem& item = *entry.item;
            QAction* action = menu.addAction(MenuTitle::escaped(item.title));
            action->setEnabled(item.isEnabled);
            const bool checked = item.state == SkinKit::MainMenuItem::CheckState::on;
            // Only items whose state is on become checkable, so every other item shows as a plain
            // action with no check box.
            action->setCheckable(checked);
            action->setChecked(checked);
            if (item.shortcut) {
                action->setShortcut(item.shortcut->keySequence());
                action->setShortcutVisibleInContextMenu(true);
            }
            const SkinKit::MainMenuCommand command = item.command;
            // perform and command are copied into the lambda, so it stays valid after the entries
            // vector and the caller's function are gone. The action is the context, so the
            // connection ends with the action.
            QObject::connect(action, &QAction::triggered, action,
                             [perform, command] { perform(command); });
            break;
        }
        case Kind::separator:
            menu.addSeparator();
            break;
        case Kind::submenu: {
            // The submenu is owned by `menu`, and recursion follows the entry tree to any depth.
            QMenu* child = menu.addMenu(MenuTitle::escaped(entry.title));
            fill(*child, entry.children, perform);
            break;
        }
        }
    }
}

} // namespace Tavlen
