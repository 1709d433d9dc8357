/*
 * Checks that MainMenuBuilder::menu turns a list of menu entries into a QMenu. Each item's action
 * keeps its enabled flag, checked flag and shortcut. Separators and submenus appear in entry
 * order. Every triggered item, at any depth, reaches one perform callback with its command.
 * Ampersands in titles are escaped. Each test builds entries, holds the returned menu in a
 * unique_ptr and inspects the actions by index.
 */
#include "Window/MainMenuBuilder.h"

#include "Widgets/MenuTitle.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace {

using SkinKit::MainMenuCommand;
using SkinKit::MainMenuEntry;
using SkinKit::MainMenuItem;
using SkinKit::MainMenuShortcut;

TEST(MainMenuBuilder, ItemsKeepEnabledCheckedAndShortcuts)
{
    using Modifier = MainMenuShortcut::Modifier;
    std::vector<MainMenuEntry> entries{
        MainMenuItem(MainMenuCommand::about, "About", false, false),
        MainMenuItem(MainMenuCommand::toggleAlwaysOnTop, "Always On Top", true, true,
                     MainMenuShortcut{"a", MainMenuShortcut::Modifiers(Modifier::command) | Modifier::shift}),
        MainMenuEntry::separator(),
        MainMenuItem(MainMenuCommand::play, "Play", false, true, MainMenuShortcut{"x", {}}),
    };
    // The perform callback does nothing here: this test looks only at the state of the built
    // actions.
    std::unique_ptr<QMenu> menu(Tavlen::MainMenuBuilder::menu(entries, [](MainMenuCommand) {}));
    const QList<QAction*> actions = menu->actions();
    // The separator is an action of its own, so four entries give exactly four actions.
    ASSERT_EQ(actions.size(), 4);

    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_FALSE(actions[0]->isCheckable());

    EXPECT_TRUE(actions[1]->isEnabled());
    EXPECT_TRUE(actions[1]->isCheckable());
    EXPECT_TRUE(actions[1]->isChecked());
    EXPECT_EQ(actions[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    EXPECT_TRUE(actions[1]->isShortcutVisibleInContextMenu());

    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->shortcut(), QKeySequence(Qt::Key_X));
    EXPECT_FALSE(actions[3]->isChecked());
}

TEST(MainMenuBuilder, NestedSubmenusRunTheSamePerformAndEscapeTitles)
{
    QList<MainMenuCommand> performed;
    // "Empty" has no items, yet it must still yield a submenu action, checked at the end.
    std::vector<MainMenuEntry> entries{
        MainMenuEntry("Options", {MainMenuEntry("Inner", {MainMenuItem(MainMenuCommand::stop, "Stop")}),
                                  MainMenuItem(MainMenuCommand::next, "Full Bass & Treble")}),
        MainMenuEntry("Empty", {}),
        MainMenuItem(MainMenuCommand::play, "Play"),
    };
    std::unique_ptr<QMenu> menu(Tavlen::MainMenuBuilder::menu(
        entries, [&](MainMenuCommand command) { performed.append(command); }));
    const QList<QAction*> top = menu->actions();
    ASSERT_EQ(top.size(), 3);
    QMenu* options = top[0]->menu();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->title(), "Options");
    QMenu* inner = options->actions()[0]->menu();
    ASSERT_NE(inner, nullptr);
    // Triggers run innermost first, then the outer submenu, then the top level, so the recorded
    // order shows one callback serving every depth.
    inner->actions()[0]->trigger();
    options->actions()[1]->trigger();
    top[2]->trigger();
    EXPECT_EQ(performed, (QList<MainMenuCommand>{MainMenuCommand::stop, MainMenuCommand::next,
                                                 MainMenuCommand::play}));

    // "&&" shows one "&".
    EXPECT_EQ(options->actions()[1]->text(), "Full Bass && Treble");
    // Every ampersand is doubled: "&&" becomes "&&&&" and the lone "&" becomes "&&".
    EXPECT_EQ(Tavlen::MenuTitle::escaped("A && B & C"), "A &&&& B && C");

    ASSERT_NE(top[1]->menu(), nullptr);
    EXPECT_TRUE(top[1]->menu()->actions().isEmpty());
}

} // namespace
