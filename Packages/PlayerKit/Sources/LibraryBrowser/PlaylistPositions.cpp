/*
 * Maps between row indices and the playlist positions the source uses, and builds the optimistic
 * rows for a removal or a move. A row's stored position wins; a row without one counts 1-based by
 * index. Every rebuilt list is renumbered 1..n.
 */
#include "LibraryBrowser/PlaylistPositions.h"

#include <algorithm>
#include <functional>

using MusicBackendKit::MediaID;

namespace LibraryBrowser {

qint64 PlaylistPositions::position(qsizetype index, const Rows& rows)
{
    // The index must be valid for at(). Index 0 without a stored position gives 1.
    return rows.at(index).playlistPosition.value_or(index + 1);
}

QList<qint64> PlaylistPositions::positions(const QSet<MediaID>& ids, const Rows& rows)
{
    QList<qint64> result;
    if (ids.isEmpty())
        return result;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (ids.contains(rows.at(i).id))
            result.append(position(i, rows));
    // High to low. An id held by several rows adds each of their positions.
    std::sort(result.begin(), result.end(), std::greater<>());
    return result;
}

PlaylistPositions::Rows PlaylistPositions::renumbered(Rows rows)
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].playlistPosition = i + 1;
    return rows;
}

PlaylistPositions::Rows PlaylistPositions::renumber(const Rows& rows, const QList<qint64>& afterRemoving)
{
    // Rows are matched by position, not id. Removing positions 4 and 2 from rows numbered 1..5
    // keeps rows 1, 3 and 5, renumbered 1, 2, 3.
    const QSet<qint64> removing(afterRemoving.cbegin(), afterRemoving.cend());
    Rows kept;
    kept.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!removing.contains(position(i, rows)))
            kept.append(rows.at(i));
    return renumbered(std::move(kept));
}

PlaylistPositions::Rows PlaylistPositions::moving(Rows rows, qsizetype from, qsizetype to)
{
    MusicBackendKit::LibraryTrack row = rows.takeAt(from);
    // to is clamped into the list as it is after the take. Rows A B C D, moved from 0 to 2, give B
    // C A D.
    rows.insert(std::min(std::max<qsizetype>(to, 0), rows.size()), std::move(row));
    return renumbered(std::move(rows));
}

qsizetype PlaylistPositions::finalIndex(qsizetype from, qsizetype destination)
{
    return from < destination ? destination - 1 : destination;
}

} // namespace LibraryBrowser
