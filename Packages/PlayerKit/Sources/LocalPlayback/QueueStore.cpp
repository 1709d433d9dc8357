/*
 * Owns queue.json at fileURL_: save writes the encoded snapshot through AtomicFile, and
 * loadOrSetAside reads and decodes it. Any file it cannot use is moved aside, so the next launch
 * starts empty rather than failing on it again.
 */
#include "LocalPlayback/QueueStore.h"

#include "Support/AppPaths.h"
#include "Support/AsideFile.h"
#include "Support/AtomicFile.h"
#include "Support/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TAVLEN_LOGGING_CATEGORY(lcQueueStore, "QueueStore")

namespace LocalPlayback {

QString QueueStore::defaultURL(const std::optional<QString>& bundleIdentifier)
{
    // The parent of the data folder, so the file sits in a sibling folder named by the identifier:
    // <parent>/<identifier>/queue.json.
    const QString parent = QFileInfo(Support::AppPaths::dataFolder()).absolutePath();
    const QString identifier = bundleIdentifier.value_or(Support::AppPaths::identifier());
    return parent + u'/' + identifier + QStringLiteral("/queue.json");
}

void QueueStore::save(const QueueSnapshot& snapshot) const
{
    Support::AtomicFile::write(fileURL_, encode(snapshot));
}

QueueStore::LoadOutcome QueueStore::loadOrSetAside() const
{
    const QFileInfo info(fileURL_);
    // A dangling symlink does not exist but is a symlink, so it goes on to be moved aside; only a
    // truly missing file gives the empty outcome.
    if (!info.exists() && !info.isSymLink())
        return {};
    // Only a regular file is opened: a FIFO would block the launch.
    if (info.isFile()) {
        QFile file(fileURL_);
        if (file.open(QIODevice::ReadOnly)) {
            if (std::optional<LoadedQueue> loaded = decode(file.readAll())) {
                if (loaded->droppedItems > 0)
                    qCInfo(lcQueueStore).noquote()
                        << QStringLiteral("queue restore dropped %1 item(s) of an unknown kind")
                               .arg(loaded->droppedItems);
                return {std::move(loaded), std::nullopt};
            }
        }
    }
    // Reached for anything that is not a regular file, a file that will not open, or bytes that
    // decode rejects.
    std::optional<QString> aside = Support::AsideFile::moveAside(fileURL_);
    if (aside)
        qCWarning(lcQueueStore).noquote()
            << QStringLiteral("damaged queue file moved aside to %1; starting with an empty queue").arg(*aside);
    else
        qCWarning(lcQueueStore).noquote()
            << QStringLiteral("damaged queue file %1 could not be moved aside; starting with an empty queue")
                   .arg(fileURL_);
    return {std::nullopt, std::move(aside)};
}

std::optional<QueueSnapshot> QueueStore::load() const
{
    std::optional<LoadedQueue> loaded = loadQueue();
    if (!loaded)
        return std::nullopt;
    // Only the snapshot is returned; the dropped-entry count is not passed on.
    return std::move(loaded->snapshot);
}

} // namespace LocalPlayback
