// The desktop as the player model reaches it: URLs open with the system's default handler; a file
// is shown through the file manager's D-Bus interface (FileManagerReveal on the session bus); file
// information goes to the application's one file-information panel. Main thread.
#pragma once

#include "PlayerModel/Workspace.h"

#include <functional>

namespace Tavlen {

class DesktopWorkspace final : public Workspace {
public:
    // Workspace
    void openUrl(const QUrl& url) override;
    void revealFile(const QString& path) override;
    void showFileInfo(const AudioCore::TrackInfo& info) override;
    // Menus and quit: the standard About box; the terminate request (QCoreApplication::quit until
    // the app shell sets its own); the library window, logged until it exists.
    void showAbout() override;
    void requestTerminate() override;
    void openLibraryWindow() override;
    void setTerminateRequest(std::function<void()> request) { terminateRequest_ = std::move(request); }
    // App shell: the library window's opener.
    void setLibraryWindowOpener(std::function<void()> opener) { libraryWindowOpener_ = std::move(opener); }

private:
    std::function<void()> terminateRequest_;
    std::function<void()> libraryWindowOpener_;
};

} // namespace Tavlen
