/*
 * Asks the session bus's file manager service to show a file with it selected. It falls back to
 * opening the file's folder through the injected callback when the bus is not connected or the
 * call errors.
 */
#include "System/FileManagerReveal.h"

#include "AppLog.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>

namespace Tavlen {

FileManagerReveal::FileManagerReveal(QDBusConnection bus, OpenFolder openFolder)
    : bus_(std::move(bus)), openFolder_(std::move(openFolder))
{
}

void FileManagerReveal::reveal(const QString& path) const
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    if (!bus_.isConnected()) {
        openFolder_(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service(), objectPath(), service(), QStringLiteral("ShowItems"));
    // The arguments are a one-item list holding the fully encoded file URI, then an empty string.
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // No parent owns the watcher; it deletes itself in the finished handler, whether the answer
    // succeeded, failed or timed out.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, int(callTimeout.count())));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [openFolder = openFolder_, folder](QDBusPendingCallWatcher* finished) {
                         if (finished->isError()) {
                             qCInfo(lcApp).noquote() << "no file manager shows the file:" << finished->error().name()
                                                     << "- opening its folder";
                             openFolder(folder);
                         }
                         finished->deleteLater();
                     });
}

} // namespace Tavlen
