#include "LocalPlayback/QueueStore.h"

#include "Support/AppPaths.h"
#include "Support/AtomicFile.h"
#include "Support/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TAVLEN_LOGGING_CATEGORY(lcQueueStore, "QueueStore")

namespace LocalPlayback {

QString QueueStore::defaultURL(const std::optional<QString>& bundleIdentifier)
{
    const QString parent = QFileInfo(Support::AppPaths::dataFolder()).absolutePath();
    const QString identifier = bundleIdentifier.value_or(Support::AppPaths::identifier());
    return parent + u'/' + identifier + QStringLiteral("/queue.json");
}

void QueueStore::save(const QueueSnapshot& snapshot) const
{
    Support::AtomicFile::write(fileURL_, encode(snapshot));
}

std::optional<QueueStore::LoadedQueue> QueueStore::loadQueue() const
{
    if (!QFileInfo(fileURL_).isFile())
        return std::nullopt;
    QFile file(fileURL_);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<LoadedQueue> loaded = decode(file.readAll());
    if (loaded && loaded->droppedItems > 0)
        qCInfo(lcQueueStore).noquote()
            << QStringLiteral("queue restore dropped %1 item(s) of an unknown kind")
                   .arg(loaded->droppedItems);
    return loaded;
}

std::optional<QueueSnapshot> QueueStore::load() const
{
    std::optional<LoadedQueue> loaded = loadQueue();
    if (!loaded)
        return std::nullopt;
    return std::move(loaded->snapshot);
}

} // namespace LocalPlayback
