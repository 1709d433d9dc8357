/*
 * Builds the main menu as plain value lists. The top-level list holds items, separators and three
 * submenus, filled in by the skins, options and playback helpers. Check marks and enabled flags
 * are read from the MainMenuState once per call and copied into the entries. A changed state
 * therefore shows only in a newly built list. Every shortcut comes from the two helpers below and
 * always carries the command modifier.
 */
#include "SkinKit/Menus/MainMenu.h"

#include "SkinKit/Menus/MainMenuState.h"

namespace SkinKit {

namespace {

using Command = MainMenuCommand;
using Modifier = MainMenuShortcut::Modifier;

// The key is taken from a Latin-1 C string and paired with the command modifier alone.
MainMenuShortcut command(const char* key)
{
    return {QString::fromLatin1(key), Modifier::command};
}

// The extra modifier is combined with command. For example, command("o", Modifier::option) gives
// Command-Option-O, while command("o", Modifier::shift) gives Command-Shift-O for Open Skin.
MainMenuShortcut command(const char* key, Modifier other)
{
    return {QString::fromLatin1(key), Modifier::command | other};
}

} // namespace

// State flags are passed positionally. Window and shade states such as isEQWindowOpen go third,
// and canCheckForUpdates goes fourth where other items pass a constant true.
std::vector<MainMenuEntry> MainMenu::entries(const MainMenuState& state)
{
    return {
        MainMenuItem(Command::about, QStringLiteral("About Tavlen")),
        MainMenuItem(Command::checkForUpdates, QStringLiteral("Check for Updates…"), false,
                     state.canCheckForUpdates),
        MainMenuEntry::separator(),
        MainMenuItem(Command::openFiles, QStringLiteral("Play File…"), false, true, command("o")),
        MainMenuItem(Command::addFiles, QStringLiteral("Add to Playlist…"), false, true,
                     command("o", Modifier::option)),
        MainMenuEntry::separator(),
        MainMenuItem(Command::toggleEQWindow, QStringLiteral("Equalizer"), state.isEQWindowOpen,
                     true, command("2")),
        MainMenuItem(Command::togglePlaylistWindow, QStringLiteral("Playlist Editor"),
                     state.isPlaylistWindowOpen, true, command("3")),
        MainMenuEntry::separator(),
        MainMenuEntry(QStringLiteral("Skins"), skinsEntries(state)),
        MainMenuEntry(QStringLiteral("Options"), optionsEntries(state)),
        MainMenuEntry(QStringLiteral("Playback"), playbackEntries()),
        MainMenuEntry::separator(),
        MainMenuItem(Command::quit, QStringLiteral("Exit"), false, true, command("q")),
    };
}

// The three navigation items share a single canNavigate flag. Open Skin always passes true and
// never depends on it.
std::vector<MainMenuEntry> MainMenu::skinsEntries(const MainMenuState& state)
{
    const bool canNavigate = state.canNavigateSkins;
    return {
        MainMenuItem(Command::openSkin, QStringLiteral("Open Skin…"), false, true,
                     command("o", Modifier::shift)),
        MainMenuEntry::separator(),
        MainMenuItem(Command::nextSkin, QStringLiteral("Next Skin"), false, canNavigate,
                     command("]")),
        MainMenuItem(Command::previousSkin, QStringLiteral("Previous Skin"), false, canNavigate,
                     command("[")),
        MainMenuItem(Command::randomSkin, QStringLiteral("Random Skin"), false, canNavigate,
                     command("r", Modifier::shift)),
    };
}

// Both time items are derived from the one timeMode value, so at most one of them is passed true.
// The four items above the first separator have no shortcut.
std::vector<MainMenuEntry> MainMenu::optionsEntries(const MainMenuState& state)
{
    return {
        MainMenuItem(Command::timeElapsed, QStringLiteral("Time Elapsed"),
                     state.timeMode == TimeMode::elapsed),
        MainMenuItem(Command::timeRemaining, QStringLiteral("Time Remaining"),
                     state.timeMode == TimeMode::remaining),
        MainMenuItem(Command::toggleAlwaysOnTop, QStringLiteral("Always On Top"),
                     state.isAlwaysOnTop),
        MainMenuItem(Command::toggleDoubleSize, QStringLiteral("Double Size"), state.isDoubleSize),
        MainMenuEntry::separator(),
        MainMenuItem(Command::toggleMainShade, QStringLiteral("Windowshade"), state.isMainShaded,
                     true, command("w", Modifier::control)),
        MainMenuItem(Command::toggleEQShade, QStringLiteral("EQ Windowshade"), state.isEQShaded,
                     true, command("e", Modifier::control)),
        MainMenuItem(Command::togglePlaylistShade, QStringLiteral("Playlist Windowshade"),
                     state.isPlaylistShaded, true, command("p", Modifier::control)),
        MainMenuEntry::separator(),
        MainMenuItem(Command::toggleRepeat, QStringLiteral("Repeat"), state.isRepeating, true,
                     command("t", Modifier::control)),
        MainMenuItem(Command::toggleShuffle, QStringLiteral("Shuffle"), state.isShuffled, true,
                     command("s", Modifier::control)),
    };
}

// Takes no state, so all five items are always built the same way. Each is passed true and gets a
// Control-Command shortcut, with play bound to the space key.
std::vector<MainMenuEntry> MainMenu::playbackEntries()
{
    return {
        MainMenuItem(Command::previous, QStringLiteral("Previous"), false, true,
                     command("z", Modifier::control)),
        MainMenuItem(Command::play, QStringLiteral("Play"), false, true,
                     command(" ", Modifier::control)),
        MainMenuItem(Command::pause, QStringLiteral("Pause"), false, true,
                     command("c", Modifier::control)),
        MainMenuItem(Command::stop, QStringLiteral("Stop"), false, true,
                     command("v", Modifier::control)),
        MainMenuItem(Command::next, QStringLiteral("Next"), false, true,
                     command("b", Modifier::control)),
    };
}

} // namespace SkinKit
