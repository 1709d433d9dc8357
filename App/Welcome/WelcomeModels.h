// The models the welcome window reads and drives, all owned by the player model: the skin library
// controller (skins folder, counts, errors), the music-folder settings model, the library
// fallback (the user's library source) and the Music Assistant server selection (its status
// line); with them the folder panel of "Choose Music Folder…". The launch's default skins folder
// comes from the same skin library.
//
// A model that is absent (a player model over test fakes gives out none) reads as nothing: its
// texts are the empty-state texts and its actions do nothing.
//
// Main thread.
#pragma once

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

class PlayerModel;
class SkinLibraryModel;

struct WelcomeModels {
    // The folder panel: a folder, opened at `startingAt` when given; none when cancelled.
    using FolderPanel = std::function<std::optional<QString>(const std::optional<QString>& startingAt)>;

    QPointer<SkinLibraryModel> skinLibrary;
    QPointer<FolderBackendKit::FolderSettingsModel> folderSettings;
    QPointer<LibraryBrowser::LibraryFallbackController> fallback;
    QPointer<MusicAssistantKit::MusicAssistantSelectionController> selection;
    FolderPanel chooseMusicFolder;

    // The player model's own models and the Qt folder panel.
    static WelcomeModels of(PlayerModel& model);
    // A modal folder panel: message "Choose your music folder", prompt "Choose", folders only.
    static std::optional<QString> musicFolderPanel(const std::optional<QString>& startingAt);
};

} // namespace Tavlen
