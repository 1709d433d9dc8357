/*
 * Gathers the welcome window's models from AppServices as QPointers, which go null if a model is
 * destroyed. It also binds the music folder chooser to the application's panel service. The lambda
 * keeps a raw pointer to that service, so the service must outlive every call of
 * chooseMusicFolder.
 */
#include "WelcomeModels.h"

#include "Shell/AppServices.h"
#include "Widgets/QtPanelService.h"
#include "Settings/ChooseMusicFolder.h"
#include "Controllers/SkinLibraryModel.h"

#include "FolderBackendKit/FolderSettingsModel.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"

namespace Tavlen {

WelcomeModels WelcomeModels::of(AppServices& services)
{
    return WelcomeModels{
        .skinLibrary = &services.skinLibrary(),
        .folderSettings = &services.folderSettings(),
        .fallback = &services.fallback(),
        .selection = &services.selection(),
        .chooseMusicFolder =
            [panels = &services.panels()](std::optional<QString> startingAt) {
                return Tavlen::chooseMusicFolder(*panels, std::move(startingAt));
            },
    };
}

} // namespace Tavlen
