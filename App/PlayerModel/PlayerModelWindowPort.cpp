// The player model as the skinned window controllers and the docking coordinator see it: its
// skin, scale, shade and always-on-top flags, window-open flags, main menu and hotkeys. Every
// function holds the model by QPointer and reads as a default (or drives nothing) once it is gone.
// The playlist window's size in steps and its bottom-bar menu are the playlist model's.
#include "PlayerModel.h"

#include "PlaylistModel.h"

#include "WindowModelPort.h"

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
    port.playlistSteps = [model] {
        return model ? model->playlist().steps() : SkinKit::PlaylistLayout::Steps::zero();
    };
    port.setPlaylistSteps = [model](SkinKit::PlaylistLayout::Steps steps) {
        if (model)
            model->playlist().setSteps(steps);
    };
    port.closePlaylistMenu = [model] {
        if (model)
            model->playlist().setOpenMenu(std::nullopt);
    };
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
        QObject::connect(&model->playlist(), &PlaylistModel::stepsChanged, context, changed);
    };
    return port;
}

} // namespace Tavlen
