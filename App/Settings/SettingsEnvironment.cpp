#include "Settings/SettingsEnvironment.h"

#include "PlayerModel.h"
#include "QtPanelService.h"

namespace Tavlen {

SettingsEnvironment SettingsEnvironment::of(PlayerModel& model, Updater& updater)
{
    SettingsEnvironment environment;
    environment.musicAssistantSettings = model.musicAssistantSettings().get();
    // Server selection and discovery: the player model does not hand them out yet. Until it
    // does, the tabs run without them (no reason line, no discovered section, no banner).
    environment.musicAssistantSelection = nullptr;
    environment.musicAssistantDiscovery = nullptr;
    environment.sendspinController = model.sendspinController();
    environment.folderSettings = model.folderSettings();
    environment.sources = model.sources();
    environment.fallback = model.fallback();
    environment.skinLibrary = model.skinLibraryModel();
    environment.updater = &updater;
    environment.defaults = &model.defaults();
    // The folder panel: the same free-standing panels the player model opens.
    static QtPanelService panels;
    environment.panels = &panels;
    return environment;
}

} // namespace Tavlen
