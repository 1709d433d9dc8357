/*
 * Gathers the welcome window's models from the player model as guarded pointers and pairs them
 * with a modal Qt folder panel. musicFolderPanel opens at the given folder, if any, and returns
 * the chosen directory.
 */
#include "Welcome/WelcomeModels.h"

#include "PlayerModel.h"
#include "SkinLibraryModel.h"

#include "FolderBackendKit/FolderSettingsModel.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"

#include <QFileDialog>

namespace Tavlen {

WelcomeModels WelcomeModels::of(PlayerModel& model)
{
    // Each pointer clears itself if its model is destroyed.
    return WelcomeModels{
        .skinLibrary = model.skinLibraryModel(),
        .folderSettings = model.folderSettings(),
        .fallback = model.fallback(),
        .selection = model.musicAssistantSelection(),
        .chooseMusicFolder = &WelcomeModels::musicFolderPanel,
    };
}

std::optional<QString> WelcomeModels::musicFolderPanel(const std::optional<QString>& startingAt)
{
    // With no parent, the panel is a free-standing window; exec() blocks until the user answers.
    QFileDialog panel(nullptr, QStringLiteral("Choose your music folder"), startingAt.value_or(QString()));
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    // A cancelled panel, or one accepted with nothing selected, gives no folder.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().first();
}

} // namespace Tavlen
