// Server positions of playlist rows and the row lists after an edit. A row's position is its
// playlistPosition, or its index + 1 when the source does not number rows; positions count from
// 1. Every function is linear in the rows.
#pragma once

#include "MusicBackendKit/LibraryTrack.h"
#include "MusicBackendKit/MediaID.h"

#include <QList>
#include <QSet>

namespace LibraryBrowser {

struct PlaylistPositions {
    using Rows = QList<MusicBackendKit::LibraryTrack>;

    // `index` lies inside `rows`.
    static qint64 position(qsizetype index, const Rows& rows);
    // The position of every row whose id is in `ids` (each row its own), highest first.
    static QList<qint64> positions(const QSet<MusicBackendKit::MediaID>& ids, const Rows& rows);
    // The rows with playlistPosition index + 1.
    static Rows renumbered(Rows rows);
    // The rows without those at the given positions, renumbered.
    static Rows renumber(const Rows& rows, const QList<qint64>& afterRemoving);
    // The row at `from` (inside the rows) moved to `to` (clamped to the rows left), renumbered.
    static Rows moving(Rows rows, qsizetype from, qsizetype to);
    // The final index of a list move's row: the destination names the gap before which it is
    // dropped, counted before the row leaves its place.
    static qsizetype finalIndex(qsizetype from, qsizetype destination);
};

} // namespace LibraryBrowser
