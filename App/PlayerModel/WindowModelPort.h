// What the skinned window controllers and the docking coordinator read and drive of the player
// model, as plain functions. The player model hands out one over itself (its skin, scale, shade
// and always-on-top flags, window-open flags, main menu, hotkeys and playlist size); tests build
// one over a few fields. Every function is called on the main thread; an empty function reads as
// a default value and drives nothing.
#pragma once

#include "SkinKit/Layout/PlaylistLayout.h"
#include "SkinKit/Menus/MainMenuCommand.h"
#include "SkinKit/Menus/MainMenuState.h"
#include "SkinKit/Menus/WinampHotkey.h"

#include "WindowDocking/WindowKind.h"

#include <QMetaObject>

#include <functional>

class QObject;

namespace SkinKit {
class Skin;
}

namespace Tavlen {

struct WindowModelPort {
    // The loaded skin, or nullptr; valid until the next change notice.
    std::function<const SkinKit::Skin*()> skin;
    // 1 or 2 (double size).
    std::function<double()> scale;
    std::function<bool(WindowDocking::WindowKind)> isShaded;
    // Flips the kind's shade flag (the window follows through the change notice).
    std::function<void(WindowDocking::WindowKind)> toggleShade;
    std::function<bool()> isAlwaysOnTop;
    std::function<bool()> isEQWindowOpen;
    std::function<bool()> isPlaylistWindowOpen;
    std::function<SkinKit::MainMenuState()> mainMenuState;
    std::function<void(SkinKit::MainMenuCommand)> performCommand;
    std::function<void(SkinKit::WinampHotkey)> performHotkey;
    // The playlist window's size in steps, and setting it (stored under "playlistWindowSize").
    std::function<SkinKit::PlaylistLayout::Steps()> playlistSteps;
    std::function<void(SkinKit::PlaylistLayout::Steps)> setPlaylistSteps;
    // Closes an open playlist bottom-bar menu (the playlist model's openMenu becomes none).
    std::function<void()> closePlaylistMenu;
    // Calls `changed` whenever the skin, the scale, a shade flag, the always-on-top flag or the
    // playlist steps change, for as long as `context` lives.
    std::function<void(QObject* context, std::function<void()> changed)> observe;
};

} // namespace Tavlen
