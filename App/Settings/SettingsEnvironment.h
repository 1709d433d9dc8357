// What the Settings window's tabs read: the nine long-lived objects in tab order of need (the
// Music Assistant settings model, the server selection, the Sendspin controller, the discovery
// model, the music-folder settings model, the library source and fallback controllers, the skin
// library controller and the updater), the user defaults and the panel service of the folder
// chooser. The application's composition root and the app delegate own them; they outlive every
// Settings view.
//
// Main thread.
#pragma once

namespace FolderBackendKit {
class FolderSettingsModel;
}
namespace LibraryBrowser {
class LibraryFallbackController;
class LibrarySourceController;
}
namespace MusicAssistantKit {
class MusicAssistantDiscoveryModel;
class MusicAssistantSelectionController;
class MusicAssistantSettingsModel;
}
namespace Support {
class Defaults;
}

namespace Tavlen {

class PanelService;
class SendspinController;
class SkinLibraryModel;
class SoftwareUpdater;

struct SettingsEnvironment {
    MusicAssistantKit::MusicAssistantSettingsModel* musicAssistantSettings = nullptr;
    // Null where the model has none: the tabs then show no reason.
    MusicAssistantKit::MusicAssistantSelectionController* musicAssistantSelection = nullptr;
    SendspinController* sendspinController = nullptr;
    // Null where the model has none: no discovered section, no banner.
    MusicAssistantKit::MusicAssistantDiscoveryModel* musicAssistantDiscovery = nullptr;
    FolderBackendKit::FolderSettingsModel* folderSettings = nullptr;
    LibraryBrowser::LibrarySourceController* sources = nullptr;
    LibraryBrowser::LibraryFallbackController* fallback = nullptr;
    SkinLibraryModel* skinLibrary = nullptr;
    SoftwareUpdater* updater = nullptr;
    Support::Defaults* defaults = nullptr;
    PanelService* panels = nullptr;
};

} // namespace Tavlen
