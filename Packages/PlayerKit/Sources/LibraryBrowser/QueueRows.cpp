#include "LibraryBrowser/QueueRows.h"

namespace LibraryBrowser {

using MusicBackendKit::RemoteQueueItem;

QString QueueRows::rowText(const RemoteQueueItem& item)
{
    if (item.artist && !item.artist->isEmpty() && !item.title.isEmpty())
        return *item.artist + QStringLiteral(" - ") + item.title;
    return item.title;
}

QueueRows::RunningTime QueueRows::runningTime(const QList<RemoteQueueItem>& items, const QSet<QString>& selected)
{
    RunningTime time;
    for (const RemoteQueueItem& item : items) {
        const double seconds = item.duration && *item.duration > 0 ? *item.duration : 0.0;
        time.totalSeconds += seconds;
        if (selected.contains(item.id))
            time.selectedSeconds += seconds;
    }
    return time;
}

QList<qint64> QueueRows::indicesToRemove(const QSet<qint64>& cropping, qint64 count)
{
    QList<qint64> rows;
    if (cropping.isEmpty())
        return rows;
    for (qint64 row = 0; row < count; ++row)
        if (!cropping.contains(row))
            rows.append(row);
    return rows;
}

} // namespace LibraryBrowser
