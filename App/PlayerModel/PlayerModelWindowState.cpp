// The player model's window state: built over the defaults, the visualizer and the model's
// main-menu state; its mirror of the skin and the playlist steps kept current through the model's
// and the playlist model's change signals; its requests followed by the model's commands and
// hotkeys and the playlist model's steps and menu.
#include "PlayerModel.h"

#include "PlaylistModel.h"
#include "WindowState.h"

namespace Tavlen {

void PlayerModel::connectWindowState()
{
    windowState_ = std::make_unique<WindowState>(defaults_, visualizer_.get(), [this] { return mainMenuState(); });
    WindowState* state = windowState_.get();

    const auto skin = [this, state] { state->setSkin(skin_ ? &*skin_ : nullptr); };
    const auto steps = [this, state] { state->setPlaylistSteps(playlist_->steps()); };
    skin();
    steps();
    connect(this, &PlayerModel::skinChanged, state, skin);
    connect(playlist_.get(), &PlaylistModel::stepsChanged, state, steps);

    connect(state, &WindowState::menuCommandChosen, this,
            [this](SkinKit::MainMenuCommand command) { perform(command); });
    connect(state, &WindowState::hotkeyPressed, this, [this](SkinKit::WinampHotkey hotkey) { perform(hotkey); });
    connect(state, &WindowState::playlistMenuDismissed, playlist_.get(),
            [this] { playlist_->setOpenMenu(std::nullopt); });
    connect(state, &WindowState::playlistStepsChosen, playlist_.get(), &PlaylistModel::setSteps);
}

} // namespace Tavlen
