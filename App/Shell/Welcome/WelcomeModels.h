// The models the welcome window reads and drives, all owned by the application's composition root: the skin library
// controller (skins folder, counts, errors), the music-folder settings model, the library
// fallback (the user's library source) and the Music Assistant server selection (its status
// line); with them the folder panel of "Choose Music Folder…". The launch's default skins folder
// comes from the same skin library.
//
// A model that is absent (a test may leave one out) reads as nothing: its texts are the
// empty-state texts and its actions do nothing.
//
// Main thread.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace FolderBackendKit {
class FolderSettingsModel;
}
namespace LibraryBrowser {
class LibraryFallbackController;
}
namespace MusicAssistantKit {
class MusicAssistantSelectionController;
}

namespace Tavlen {

class AppServices;
class SkinLibraryModel;

struct WelcomeModels {
    // The folder panel: a folder, opened at `startingAt` when given; none when cancelled.
    using FolderPanel = std::function<QCoro::Task<std::optional<QString>>(std::optional<QString> startingAt)>;

    QPointer<SkinLibraryModel> skinLibrary;
    QPointer<FolderBackendKit::FolderSettingsModel> folderSettings;
    QPointer<LibraryBrowser::LibraryFallbackController> fallback;
    QPointer<MusicAssistantKit::MusicAssistantSelectionController> selection;
    FolderPanel chooseMusicFolder;

    // The application's models and the music folder panel the Settings window's Library tab
    // opens too (chooseMusicFolder).
    static WelcomeModels of(AppServices& services);
};

} // namespace Tavlen
