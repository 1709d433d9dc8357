/*
 * Lists the rows a crop removes: selection {1, 3} with count 5 gives 0, 2, 4, and selected rows at
 * or past count change nothing.
 */
#include "LibraryBrowser/QueueRows.h"

namespace LibraryBrowser {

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
