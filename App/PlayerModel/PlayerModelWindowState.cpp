// The player model's window state: built over the model's main-menu state, filled from the
// model's own fields, kept in step through the model's and the playlist model's change signals,
// and its requests followed by the model's own toggles, commands and hotkeys and the playlist
// model's steps and menu.
#include "PlayerModel.h"

#include "PlaylistModel.h"
#include "WindowState.h"

namespace Tavlen {

void PlayerModel::connectWindowState()
{
    using WindowDocking::WindowKind;
    windowState_ = std::make_unique<WindowState>([this] { return mainMenuState(); });
    WindowState* state = windowState_.get();

    const auto skin = [this, state] { state->setSkin(skin_ ? &*skin_ : nullptr); };
    const auto scale = [this, state] { state->setScale(scale_); };
    const auto mainShade = [this, state] { state->setShaded(WindowKind::main, isMainWindowShaded_); };
    const auto eqShade = [this, state] { state->setShaded(WindowKind::equalizer, isEQWindowShaded_); };
    const auto playlistShade = [this, state] {
        state->setShaded(WindowKind::playlist, isPlaylistWindowShaded_);
    };
    const auto alwaysOnTop = [this, state] { state->setAlwaysOnTop(isAlwaysOnTop_); };
    const auto eqOpen = [this, state] { state->setEQWindowOpen(isEQWindowOpen_); };
    const auto playlistOpen = [this, state] { state->setPlaylistWindowOpen(isPlaylistWindowOpen_); };
    const auto steps = [this, state] { state->setPlaylistSteps(playlist_->steps()); };
    skin();
    scale();
    mainShade();
    eqShade();
    playlistShade();
    alwaysOnTop();
    eqOpen();
    playlistOpen();
    steps();
    connect(this, &PlayerModel::skinChanged, state, skin);
    connect(this, &PlayerModel::scaleChanged, state, scale);
    connect(this, &PlayerModel::isMainWindowShadedChanged, state, mainShade);
    connect(this, &PlayerModel::isEQWindowShadedChanged, state, eqShade);
    connect(this, &PlayerModel::isPlaylistWindowShadedChanged, state, playlistShade);
    connect(this, &PlayerModel::isAlwaysOnTopChanged, state, alwaysOnTop);
    connect(this, &PlayerModel::isEQWindowOpenChanged, state, eqOpen);
    connect(this, &PlayerModel::isPlaylistWindowOpenChanged, state, playlistOpen);
    connect(playlist_.get(), &PlaylistModel::stepsChanged, state, steps);

    connect(state, &WindowState::shadeToggleRequested, this, [this](WindowKind kind) {
        switch (kind) {
        case WindowKind::main:
            toggleMainWindowShade();
            break;
        case WindowKind::equalizer:
            toggleEQWindowShade();
            break;
        case WindowKind::playlist:
            togglePlaylistWindowShade();
            break;
        }
    });
    connect(state, &WindowState::menuCommandChosen, this,
            [this](SkinKit::MainMenuCommand command) { perform(command); });
    connect(state, &WindowState::hotkeyPressed, this, [this](SkinKit::WinampHotkey hotkey) { perform(hotkey); });
    connect(state, &WindowState::playlistMenuDismissed, playlist_.get(),
            [this] { playlist_->setOpenMenu(std::nullopt); });
    connect(state, &WindowState::playlistStepsChosen, playlist_.get(), &PlaylistModel::setSteps);
}

} // namespace Tavlen
