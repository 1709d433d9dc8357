/*
 * Checks the menu tree that MainMenu::entries builds from a MainMenuState. `flatten` walks the
 * tree depth-first into Rows of title, command and shortcut, and `items` and `itemTitled` collect
 * item pointers so that check states and enabled flags can be checked. The tests compare the full
 * layout, the effect of an all-off and an all-on state, the fact that only shuffle changes when
 * shuffle flips, and how shortcuts map to Qt key sequences.
 */
#include "SkinKit/Menus/MainMenu.h"
#include "SkinKit/Menus/MainMenuState.h"

#include <QKeySequence>
#include <gtest/gtest.h>

using namespace SkinKit;

namespace {

using Command = MainMenuCommand;

// One line per entry of the tree, depth-first: "item", "separator" or "submenu".
struct Row {
    int depth;
    QString kind;
    QString title;
    std::optional<Command> command;
    QString key;
    // The modifier bits, read off the Qt mappings tested below: 1 is Ctrl, 3 is Ctrl+Alt, 5 is
    // Ctrl+Shift and 9 is Ctrl+Meta.
    int modifiers;

    // Compares every field, including depth, so an entry moved into or out of a submenu shows up
    // as a mismatch.
    bool operator==(const Row&) const = default;
};

// Separators and submenu headers get an empty key and modifier 0. A submenu's children follow it
// at depth + 1, which keeps the whole tree in one flat, ordered list.
void flatten(const std::vector<MainMenuEntry>& entries, int depth, QList<Row>& rows)
{
    for (const MainMenuEntry& entry : entries) {
        switch (entry.kind) {
        case MainMenuEntry::Kind::separator:
            rows.append({depth, "separator", {}, {}, {}, 0});
            break;
        case MainMenuEntry::Kind::submenu:
            rows.append({depth, "submenu", entry.title, {}, {}, 0});
            flatten(entry.children, depth + 1, rows);
            break;
        case MainMenuEntry::Kind::item: {
            // An entry of item kind is expected to carry its item, so it is dereferenced without a
            // check.
            const MainMenuItem& item = *entry.item;
            rows.append({depth, "item", item.title, item.command,
                         item.shortcut ? item.shortcut->key : QString(),
                         item.shortcut ? item.shortcut->modifiers.toInt() : 0});
            break;
        }
        }
    }
}

// Returns pointers into `entries`, so the vector must outlive the list; the tests keep each tree
// in a named variable for this reason.
QList<const MainMenuItem*> items(const std::vector<MainMenuEntry>& entries)
{
    QList<const MainMenuItem*> found;
    for (const MainMenuEntry& entry : entries) {
        if (entry.kind == MainMenuEntry::Kind::item)
            found.append(&*entry.item);
        else if (entry.kind == MainMenuEntry::Kind::submenu)
            found.append(items(entry.children));
    }
    return found;
}

// Returns the first item with that title in depth-first order, or nullptr; callers dereference the
// result directly.
const MainMenuItem* itemTitled(const std::vector<MainMenuEntry>& entries, const QString& title)
{
    for (const MainMenuItem* item : items(entries)) {
        if (item->title == title)
            return item;
    }
    return nullptr;
}

TEST(MainMenu, TreeHoldsEveryEntryInOrder)
{
    const QList<Row> expected{
        {0, "item", "About Tavlen", Command::about, "", 0},
        {0, "item", "Check for Updates…", Command::checkForUpdates, "", 0},
        {0, "separator", "", {}, "", 0},
        {0, "item", "Play File…", Command::openFiles, "o", 1},
        {0, "item", "Add to Playlist…", Command::addFiles, "o", 3},
        {0, "separator", "", {}, "", 0},
        {0, "item", "Equalizer", Command::toggleEQWindow, "2", 1},
        {0, "item", "Playlist Editor", Command::togglePlaylistWindow, "3", 1},
        {0, "separator", "", {}, "", 0},
        {0, "submenu", "Skins", {}, "", 0},
        {1, "item", "Open Skin…", Command::openSkin, "o", 5},
        {1, "separator", "", {}, "", 0},
        {1, "item", "Next Skin", Command::nextSkin, "]", 1},
        {1, "item", "Previous Skin", Command::previousSkin, "[", 1},
        {1, "item", "Random Skin", Command::randomSkin, "r", 5},
        {0, "submenu", "Options", {}, "", 0},
        {1, "item", "Time Elapsed", Command::timeElapsed, "", 0},
        {1, "item", "Time Remaining", Command::timeRemaining, "", 0},
        {1, "item", "Always On Top", Command::toggleAlwaysOnTop, "", 0},
        {1, "item", "Double Size", Command::toggleDoubleSize, "", 0},
        {1, "separator", "", {}, "", 0},
        {1, "item", "Windowshade", Command::toggleMainShade, "w", 9},
        {1, "item", "EQ Windowshade", Command::toggleEQShade, "e", 9},
        {1, "item", "Playlist Windowshade", Command::togglePlaylistShade, "p", 9},
        {1, "separator", "", {}, "", 0},
        {1, "item", "Repeat", Command::toggleRepeat, "t", 9},
        {1, "item", "Shuffle", Command::toggleShuffle, "s", 9},
        {0, "submenu", "Playback", {}, "", 0},
        {1, "item", "Previous", Command::previous, "z", 9},
        {1, "item", "Play", Command::play, " ", 9},
        {1, "item", "Pause", Command::pause, "c", 9},
        {1, "item", "Stop", Command::stop, "v", 9},
        {1, "item", "Next", Command::next, "b", 9},
        {0, "separator", "", {}, "", 0},
        {0, "item", "Exit", Command::quit, "q", 1},
    };
    QList<Row> actual;
    // A default state, with every flag off and the time mode at elapsed.
    flatten(MainMenu::entries(MainMenuState{}), 0, actual);
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "row " << i << " " << expected[i].title.toStdString();
}

TEST(MainMenu, WithEveryFlagOffOnlyTimeElapsedIsOnAndSkinStepsAreDisabled)
{
    const std::vector<MainMenuEntry> tree = MainMenu::entries(MainMenuState{});
    // With the default state, skin stepping and update checks are disabled, while Open Skin stays
    // enabled.
    const QStringList disabled{"Check for Updates…", "Next Skin", "Previous Skin", "Random Skin"};
    for (const MainMenuItem* item : items(tree)) {
        EXPECT_EQ(item->state == MainMenuItem::CheckState::on, item->title == "Time Elapsed")
            << item->title.toStdString();
        EXPECT_EQ(item->isEnabled, !disabled.contains(item->title)) << item->title.toStdString();
    }
}

TEST(MainMenu, ChecksAndEnabledFlagsFollowTheState)
{
    MainMenuState state;
    state.timeMode = TimeMode::remaining;
    state.canNavigateSkins = true;
    state.canCheckForUpdates = true;
    state.isEQWindowOpen = state.isPlaylistWindowOpen = state.isMainShaded = true;
    state.isEQShaded = state.isPlaylistShaded = state.isRepeating = state.isShuffled = true;
    state.isAlwaysOnTop = state.isDoubleSize = true;
    const std::vector<MainMenuEntry> tree = MainMenu::entries(state);

    // With every flag set and the time mode at remaining, these items are the ones not checked;
    // Time Elapsed joins them, and every item is enabled.
    const QStringList off{"About Tavlen", "Check for Updates…", "Play File…", "Add to Playlist…",
                          "Open Skin…", "Next Skin", "Previous Skin", "Random Skin",
                          "Time Elapsed", "Previous", "Play", "Pause", "Stop", "Next", "Exit"};
    for (const MainMenuItem* item : items(tree)) {
        EXPECT_EQ(item->state == MainMenuItem::CheckState::off, off.contains(item->title))
            << item->title.toStdString();
        EXPECT_TRUE(item->isEnabled) << item->title.toStdString();
    }
}

TEST(MainMenu, StatesDifferingInShuffleGiveTreesDifferingInShuffleOnly)
{
    MainMenuState state;
    state.isRepeating = true;
    // Building twice from one state gives equal trees, which the comparisons below rely on.
    EXPECT_EQ(MainMenu::entries(state), MainMenu::entries(state));

    MainMenuState shuffled = state;
    shuffled.isShuffled = true;
    QList<Row> plainRows;
    QList<Row> shuffledRows;
    flatten(MainMenu::entries(state), 0, plainRows);
    flatten(MainMenu::entries(shuffled), 0, shuffledRows);
    // Rows leave out the check state and the enabled flag, so flipping shuffle must leave them
    // equal.
    EXPECT_EQ(plainRows, shuffledRows);  // titles, commands and keys unchanged

    const std::vector<MainMenuEntry> before = MainMenu::entries(state);
    const std::vector<MainMenuEntry> after = MainMenu::entries(shuffled);
    const QList<const MainMenuItem*> beforeItems = items(before);
    const QList<const MainMenuItem*> afterItems = items(after);
    // Both trees have the same shape, so items line up by index; only the Shuffle item may compare
    // unequal.
    for (qsizetype i = 0; i < beforeItems.size(); ++i) {
        const bool isShuffle = beforeItems[i]->title == "Shuffle";
        EXPECT_EQ(*beforeItems[i] == *afterItems[i], !isShuffle) << beforeItems[i]->title.toStdString();
    }
    EXPECT_EQ(itemTitled(after, "Shuffle")->state, MainMenuItem::CheckState::on);
}

TEST(MainMenu, ShortcutsMapOntoQtKeys)
{
    const std::vector<MainMenuEntry> tree = MainMenu::entries(MainMenuState{});
    // Assumes the item exists and has a shortcut; a missing title would dereference a null
    // pointer.
    auto sequence = [&](const char* title) { return itemTitled(tree, title)->shortcut->keySequence(); };
    EXPECT_EQ(sequence("Play File…"), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(sequence("Add to Playlist…"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O));
    EXPECT_EQ(sequence("Open Skin…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    EXPECT_EQ(sequence("Repeat"), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_T));
    EXPECT_EQ(sequence("Play"), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_Space));
    EXPECT_EQ(sequence("Next Skin"), QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
    EXPECT_EQ(sequence("Equalizer"), QKeySequence(Qt::CTRL | Qt::Key_2));
}

} // namespace
