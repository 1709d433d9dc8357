// The skinned windows' main menu and single-key hotkeys: the menu's check and enable state, and
// every command and hotkey. Transport actions go through the command stream, paired with the
// selected output of the moment; every Pause sends togglePlayPause, so a second Pause resumes. A
// volume step, and a volume the desktop's media controls set, go the same way without marquee
// text or slider focus.
#include "PlayerModel.h"

#include "Controllers/OutputsController.h"

#include "AudioCore/Player/Player.h"
#include "Controllers/SkinBrowsers.h"
#include "SkinBrowser/SkinBrowserModel.h"
#include "WindowState.h"
#include "Workspace.h"
#include "Updates/SoftwareUpdater.h"
#include "SkinKit/Menus/WinampHotkeys.h"

#include <algorithm>
#include <cmath>

namespace Tavlen {

using MusicBackendKit::TransportCommand;
using SkinKit::MainMenuCommand;
using SkinKit::WinampHotkey;
using WindowDocking::WindowKind;

bool PlayerModel::isShuffleChecked() const
{
    // While another output plays its own queue, the local player's shuffle flag is not shown as
    // checked.
    return outputs_->playsOwnQueue() && player().isShuffled();
}

bool PlayerModel::isRepeatChecked() const
{
    // Any repeat mode other than off shows as checked, under the same own-queue condition as
    // shuffle.
    return outputs_->playsOwnQueue() && player().repeatMode() != AudioCore::RepeatMode::off;
}

SkinKit::MainMenuState PlayerModel::mainMenuState() const
{
    // A fresh snapshot is built on each call, so it reflects the window state at that moment. With
    // no updater, the update check shows as unavailable.
    SkinKit::MainMenuState state;
    state.timeMode = timeMode_;
    state.isEQWindowOpen = windowState_->isEQWindowOpen();
    state.isPlaylistWindowOpen = windowState_->isPlaylistWindowOpen();
    state.isMainShaded = windowState_->isShaded(WindowKind::main);
    state.isEQShaded = windowState_->isShaded(WindowKind::equalizer);
    state.isPlaylistShaded = windowState_->isShaded(WindowKind::playlist);
    state.isRepeating = isRepeatChecked();
    state.isShuffled = isShuffleChecked();
    state.canNavigateSkins = skinBrowsers_.skinBrowser().canNavigate();
    state.isAlwaysOnTop = windowState_->isAlwaysOnTop();
    state.isDoubleSize = windowState_->isDoubleSize();
    state.canCheckForUpdates = updater_ && updater_->canCheckForUpdates();
    return state;
}

void PlayerModel::perform(MainMenuCommand command)
{
    switch (command) {
    case MainMenuCommand::about: workspace_->showAbout(); break;
    case MainMenuCommand::checkForUpdates:
        if (updater_)
            updater_->checkForUpdates();
        break;
    // openFiles(true) replaces the queue, while addFiles appends to it with false.
    case MainMenuCommand::openFiles: openFiles(true); break;
    case MainMenuCommand::addFiles: openFiles(false); break;
    // Each toggle reads the current state and writes back its opposite.
    case MainMenuCommand::toggleEQWindow: windowState_->setEQWindowOpen(!windowState_->isEQWindowOpen()); break;
    case MainMenuCommand::togglePlaylistWindow:
        windowState_->setPlaylistWindowOpen(!windowState_->isPlaylistWindowOpen());
        break;
    case MainMenuCommand::openSkin: openSkin(); break;
    case MainMenuCommand::nextSkin: skinBrowsers_.skinBrowser().next(); break;
    case MainMenuCommand::previousSkin: skinBrowsers_.skinBrowser().previous(); break;
    case MainMenuCommand::randomSkin: skinBrowsers_.skinBrowser().random(); break;
    case MainMenuCommand::timeElapsed: setTimeMode(SkinKit::TimeMode::elapsed); break;
    case MainMenuCommand::timeRemaining: setTimeMode(SkinKit::TimeMode::remaining); break;
    case MainMenuCommand::toggleAlwaysOnTop: windowState_->toggleAlwaysOnTop(); break;
    case MainMenuCommand::toggleDoubleSize: windowState_->toggleDoubleSize(); break;
    case MainMenuCommand::toggleMainShade: windowState_->toggleShade(WindowKind::main); break;
    case MainMenuCommand::toggleEQShade: windowState_->toggleShade(WindowKind::equalizer); break;
    case MainMenuCommand::togglePlaylistShade: windowState_->toggleShade(WindowKind::playlist); break;
    case MainMenuCommand::toggleRepeat: toggleRepeat(); break;
    case MainMenuCommand::toggleShuffle: toggleShuffle(); break;
    // Transport items only send commands, and the selected output that receives them is paired in
    // send.
    case MainMenuCommand::previous: send(TransportCommand::previous()); break;
    case MainMenuCommand::play: send(TransportCommand::play()); break;
    case MainMenuCommand::pause: send(TransportCommand::togglePlayPause()); break;
    case MainMenuCommand::stop: send(TransportCommand::stop()); break;
    case MainMenuCommand::next: send(TransportCommand::next()); break;
    // Quitting is handed to the workspace instead of ending here.
    case MainMenuCommand::quit: workspace_->requestTerminate(); break;
    }
}

void PlayerModel::perform(WinampHotkey hotkey)
{
    switch (hotkey) {
    case WinampHotkey::previous: send(TransportCommand::previous()); break;
    case WinampHotkey::play: send(TransportCommand::play()); break;
    case WinampHotkey::pause: send(TransportCommand::togglePlayPause()); break;
    case WinampHotkey::stop: send(TransportCommand::stop()); break;
    case WinampHotkey::next: send(TransportCommand::next()); break;
    case WinampHotkey::seekBack: seekStep(false); break;
    case WinampHotkey::seekForward: seekStep(true); break;
    case WinampHotkey::volumeUp: nudgeVolume(true); break;
    case WinampHotkey::volumeDown: nudgeVolume(false); break;
    case WinampHotkey::toggleShuffle: toggleShuffle(); break;
    case WinampHotkey::toggleRepeat: toggleRepeat(); break;
    // This hotkey replaces the queue, like the menu's Open Files.
    case WinampHotkey::openFile: openFiles(true); break;
    }
}

void PlayerModel::seekStep(bool forward)
{
    // Without a known position fraction there is nothing to seek within, so the hotkey does
    // nothing.
    if (!positionFraction())
        return;
    const SkinKit::MainWindowStatus status = mainWindowStatus(wallClock_());
    // The status is taken at the current wall-clock time. If seekTarget declines, for example with
    // no duration, no command is sent.
    if (const std::optional<double> target = SkinKit::WinampHotkeys::seekTarget(status.elapsed, status.duration, forward))
        send(TransportCommand::seek(*target));
}

void PlayerModel::nudgeVolume(bool up)
{
    // The step starts from the volume the model shows, not from the player's own value.
    sendVolume(SkinKit::WinampHotkeys::nudgedVolume(volume_, up));
}

void PlayerModel::sendVolume(float volume)
{
    // NaN or infinity is dropped without any notice.
    if (!std::isfinite(volume))
        return;
    // 1.05 becomes 1.0 and -0.2 becomes 0.0. The display updates and the value is remembered
    // before the command goes out.
    const float clamped = std::clamp(volume, 0.0f, 1.0f);
    assignVolume(clamped);
    rememberVolume(clamped);
    send(TransportCommand::setVolume(clamped));
}

} // namespace Tavlen
