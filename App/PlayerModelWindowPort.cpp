// The player model as the skinned window controllers and the docking coordinator see it: its
// skin, scale, shade and always-on-top flags, window-open flags, main menu and hotkeys. Every
// function holds the model by QPointer and reads as a default (or drives nothing) once it is gone.
//
// The playlist window's size in steps and its bottom-bar menu belong to the playlist window's
// model, which the playlist port does not reach yet: until it does, the steps read as zero, a new
// size is not kept, and closing the menu has nothing to close.
#include "PlayerModel.h"

#include "Window/WindowModelPort.h"

namespace Tavlen {

WindowModelPort PlayerModel::windowModelPort()
{
    using WindowDocking::WindowKind;
    const QPointer<PlayerModel> model(this);
    WindowModelPort port;
    port.skin = [model]() -> const SkinKit::Skin* {
        return model && model->skin_ ? &*model->skin_ : nullptr;
    };
    port.scale = [model] { return model ? model->scale_ : 1.0; };
    port.isShaded = [model](WindowKind kind) {
        if (!model)
            return false;
        switch (kind) {
        case WindowKind::main:
            return model->isMainWindowShaded_;
        case WindowKind::equalizer:
            return model->isEQWindowShaded_;
        case WindowKind::playlist:
            return model->isPlaylistWindowShaded_;
        }
        return false;
    };
    port.toggleShade = [model](WindowKind kind) {
        if (!model)
            return;
        switch (kind) {
        case WindowKind::main:
            model->toggleMainWindowShade();
            break;
        case WindowKind::equalizer:
            model->toggleEQWindowShade();
            break;
        case WindowKind::playlist:
            model->togglePlaylistWindowShade();
            break;
        }
    };
    port.isAlwaysOnTop = [model] { return model && model->isAlwaysOnTop_; };
    port.isEQWindowOpen = [model] { return model && model->isEQWindowOpen_; };
    port.isPlaylistWindowOpen = [model] { return model && model->isPlaylistWindowOpen_; };
    port.mainMenuState = [model] { return model ? model->mainMenuState() : SkinKit::MainMenuState{}; };
    port.performCommand = [model](SkinKit::MainMenuCommand command) {
        if (model)
            model->perform(command);
    };
    port.performHotkey = [model](SkinKit::WinampHotkey hotkey) {
        if (model)
            model->perform(hotkey);
    };
    // Stand-in until the playlist window's model is reached through the playlist port.
    port.playlistSteps = [] { return SkinKit::PlaylistLayout::Steps::zero(); };
    port.setPlaylistSteps = [](SkinKit::PlaylistLayout::Steps) {};
    port.closePlaylistMenu = [] {};
    port.observe = [model](QObject* context, std::function<void()> changed) {
        if (!model || !context)
            return;
        const auto signals = {&PlayerModel::skinChanged,
                              &PlayerModel::scaleChanged,
                              &PlayerModel::isMainWindowShadedChanged,
                              &PlayerModel::isEQWindowShadedChanged,
                              &PlayerModel::isPlaylistWindowShadedChanged,
                              &PlayerModel::isAlwaysOnTopChanged};
        for (const auto signal : signals)
            QObject::connect(model.data(), signal, context, changed);
    };
    return port;
}

} // namespace Tavlen
