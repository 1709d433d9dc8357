// Small row rules of a server queue shown in the playlist window: a row's text, the running
// times, and the rows a crop removes.
#pragma once

#include "MusicBackendKit/RemoteQueueItem.h"

#include <QList>
#include <QSet>
#include <QString>

namespace LibraryBrowser {

struct QueueRows {
    struct RunningTime {
        double selectedSeconds = 0;
        double totalSeconds = 0;

        friend bool operator==(const RunningTime&, const RunningTime&) = default;
    };

    // "Artist - Title", or the title alone without an artist.
    static QString rowText(const MusicBackendKit::RemoteQueueItem& item);
    // Durations absent, not above 0 or NaN count as 0.
    static RunningTime runningTime(const QList<MusicBackendKit::RemoteQueueItem>& items,
                                   const QSet<QString>& selected);
    // Every row of 0 … count − 1 not selected, ascending; nothing for an empty selection.
    static QList<qint64> indicesToRemove(const QSet<qint64>& cropping, qint64 count);
};

} // namespace LibraryBrowser
