// "Choose Music Folder…" of the library window: the music folder panel, opened at the current
// folder; a chosen folder goes to the folder settings model (which stores it and connects the
// folder backend) and, while no Music Assistant server is set up, becomes the library source the
// user chose, as the welcome window does. Cancelling changes nothing.
//
// Main thread; the task resumes there once the panel has closed. The models are held by
// QPointer and may go while the panel is up; the panel service outlives the task.
#pragma once

#include <QCoroTask>
#include <QPointer>

#include <functional>

namespace FolderBackendKit {
class FolderSettingsModel;
}
namespace LibraryBrowser {
class LibraryFallbackController;
}

namespace Tavlen {

class PanelService;

QCoro::Task<void> chooseLibraryFolder(PanelService& panels, QPointer<FolderBackendKit::FolderSettingsModel> folder,
                                      QPointer<LibraryBrowser::LibraryFallbackController> fallback,
                                      std::function<bool()> hasVerifiedServer);

} // namespace Tavlen
