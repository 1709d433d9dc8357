// The rows a crop removes from a server queue shown in the playlist window.
#pragma once

#include <QList>
#include <QSet>

namespace LibraryBrowser {

struct QueueRows {
    // Every row of 0 … count − 1 not selected, ascending; nothing for an empty selection.
    static QList<qint64> indicesToRemove(const QSet<qint64>& cropping, qint64 count);
};

} // namespace LibraryBrowser
