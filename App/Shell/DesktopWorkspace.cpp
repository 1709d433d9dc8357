/*
 * Carries out the Workspace requests on the desktop, each by handing it to one system facility:
 * Qt's URL opener, the default-application opener, the file manager over the session bus, the
 * shared info panel or the About dialog.
 */
#include "DesktopWorkspace.h"

#include "AboutDialog.h"
#include "FileInfoPanel.h"
#include "System/FileManagerReveal.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMetaMethod>

namespace Tavlen {

void DesktopWorkspace::openUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

void DesktopWorkspace::openFile(const QString& path, std::function<void(const QString& reason)> failed)
{
    opener_.open(path, std::move(failed));
}

void DesktopWorkspace::revealFile(const QString& path)
{
    // A new reveal object is made for each call and given a way to open a folder URL through the
    // default handler.
    FileManagerReveal(QDBusConnection::sessionBus(), [](const QUrl& folder) { QDesktopServices::openUrl(folder); })
        .reveal(path);
}

void DesktopWorkspace::showFileInfo(const AudioCore::TrackInfo& info)
{
    FileInfoPanel::shared().show(info);
}

void DesktopWorkspace::showAbout()
{
    AboutDialog::present(QCoreApplication::applicationVersion(), [this](QWidget& box) { Q_EMIT windowCreated(box); });
}

void DesktopWorkspace::requestTerminate()
{
    // With nothing connected to terminateRequested, the request quits the event loop directly, so
    // it is never dropped.
    if (isSignalConnected(QMetaMethod::fromSignal(&DesktopWorkspace::terminateRequested)))
        Q_EMIT terminateRequested();
    else
        QCoreApplication::quit();
}

} // namespace Tavlen
