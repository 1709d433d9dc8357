#include "WelcomeModels.h"

#include "PlayerModel/PlayerModel.h"
#include "Widgets/QtPanelService.h"
#include "Settings/ChooseMusicFolder.h"
#include "Controllers/SkinLibraryModel.h"

#include "FolderBackendKit/FolderSettingsModel.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"

namespace Tavlen {

WelcomeModels WelcomeModels::of(PlayerModel& model)
{
    return WelcomeModels{
        .skinLibrary = &model.skinLibrary(),
        .folderSettings = model.folderSettings(),
        .fallback = model.fallback(),
        .selection = model.musicAssistantSelection(),
        .chooseMusicFolder =
            [](std::optional<QString> startingAt) {
                static QtPanelService panels;
                return Tavlen::chooseMusicFolder(panels, std::move(startingAt));
            },
    };
}

} // namespace Tavlen
