/*
 * Builds a SettingsEnvironment by copying pointers out of the player model and the given updater.
 * Nothing is owned, so the environment stays valid only while those objects live.
 */
#include "Settings/SettingsEnvironment.h"

#include "PlayerModel/PlayerModel.h"
#include "Widgets/QtPanelService.h"

namespace Tavlen {

SettingsEnvironment SettingsEnvironment::of(PlayerModel& model, Updater& updater)
{
    SettingsEnvironment environment;
    environment.musicAssistantSettings = model.musicAssistantSettings().get();
    environment.musicAssistantSelection = model.musicAssistantSelection();
    environment.musicAssistantDiscovery = model.musicAssistantDiscovery();
    environment.sendspinController = model.sendspinController();
    environment.folderSettings = model.folderSettings();
    environment.sources = model.sources();
    environment.fallback = model.fallback();
    environment.skinLibrary = &model.skinLibrary();
    environment.updater = &updater;
    environment.defaults = &model.defaults();
    // The folder panel: the same free-standing panels the player model opens.
    static QtPanelService panels;
    environment.panels = &panels;
    return environment;
}

} // namespace Tavlen
