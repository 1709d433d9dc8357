// The desktop as the player model reaches it: URLs open with the system's default handler, files
// through the default application opener, which reports when none started; a file is shown through the file manager's D-Bus interface (FileManagerReveal on the session bus); file
// information goes to the application's one file-information panel. Each new About box is told
// through windowCreated before it shows, so the shell places it. Main thread.
#pragma once

#include "PlayerModel/Workspace.h"
#include "System/DefaultAppOpener.h"

#include <QObject>

namespace Tavlen {

class DesktopWorkspace final : public QObject, public Workspace {
    Q_OBJECT

public:
    // Workspace
    void openUrl(const QUrl& url) override;
    void openFile(const QString& path, std::function<void(const QString& reason)> failed) override;
    void revealFile(const QString& path) override;
    void showFileInfo(const AudioCore::TrackInfo& info) override;
    // Menus and quit: the About box (AboutDialog) over the active window; the terminate request (QCoreApplication::quit until
    // the app shell follows terminateRequested).
    void showAbout() override;
    void requestTerminate() override;

Q_SIGNALS:
    void terminateRequested();
    // A new About box, before it first shows.
    void windowCreated(QWidget& window);

private:
    DefaultAppOpener opener_;
};

} // namespace Tavlen
