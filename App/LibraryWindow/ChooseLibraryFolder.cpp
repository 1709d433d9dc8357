/*
 * A coroutine that opens the music folder panel at the current folder, waits for it to close, then
 * passes any choice to the folder model and possibly to the fallback controller. Both models are
 * checked after the wait, since either may be destroyed while the panel is up.
 */
#include "ChooseLibraryFolder.h"

#include "Settings/ChooseMusicFolder.h"
#include "FolderBackendKit/FolderSettingsModel.h"
#include "LibraryBrowser/LibraryFallbackController.h"

namespace Tavlen {

QCoro::Task<void> chooseLibraryFolder(PanelService& panels, QPointer<FolderBackendKit::FolderSettingsModel> folder,
                                      QPointer<LibraryBrowser::LibraryFallbackController> fallback,
                                      std::function<bool()> hasVerifiedServer)
{
    if (!folder)
        co_return;
    auto choosing = chooseMusicFolder(panels, folder->folderURL());
    // Execution resumes here after the panel closes; cancelling yields no value.
    const std::optional<QString> chosen = co_await std::move(choosing);
    if (!chosen || !folder)
        co_return;
    folder->choose(*chosen);
    // The fallback is told "folder" only when it still exists and the predicate does not report a
    // verified server; an empty predicate counts as no server.
    if (fallback && !(hasVerifiedServer && hasVerifiedServer()))
        fallback->userSelected(QStringLiteral("folder"));
}

} // namespace Tavlen
