/*
 * Builds play and append requests from an album id or from the selected rows of a library list.
 * Both row forms filter through one helper, so the list decides the order and duplicates.
 */
#include "MusicBackendKit/PlayRequest.h"

namespace MusicBackendKit {

namespace {

QList<MediaID> selectedRows(const QSet<MediaID>& selection, const QList<LibraryTrack>& list)
{
    QList<MediaID> rows;
    // Walks the list rather than the set, so play order follows the list, a track listed twice
    // appears twice, and selected ids not in the list are dropped.
    for (const LibraryTrack& track : list)
        if (selection.contains(track.id))
            rows.append(track.id);
    return rows;
}

} // namespace

PlayRequest PlayRequest::play(const MediaID& album)
{
    return {{album}, PlayMode::replace(0)};
}

PlayRequest PlayRequest::append(const MediaID& album)
{
    return {{album}, PlayMode::append()};
}

std::optional<PlayRequest> PlayRequest::play(const QSet<MediaID>& selection,
                                             const QList<LibraryTrack>& list,
                                             const std::optional<MediaID>& album)
{
    const QList<MediaID> rows = selectedRows(selection, list);
    if (rows.isEmpty())
        return std::nullopt;
    // One row in an album view queues the whole list from that row: picking the third of ten
    // tracks gives all ten ids with start index 2. indexOf finds the earliest listing of a
    // duplicated track.
    if (rows.size() == 1 && album) {
        QList<MediaID> all;
        all.reserve(list.size());
        for (const LibraryTrack& track : list)
            all.append(track.id);
        const qint64 start = all.indexOf(rows.first());
        return PlayRequest{std::move(all), PlayMode::replace(start)};
    }
    // Several rows, or one row outside an album view, replace the queue with just those rows.
    return PlayRequest{rows, PlayMode::replace(0)};
}

std::optional<PlayRequest> PlayRequest::append(const QSet<MediaID>& selection,
                                               const QList<LibraryTrack>& list)
{
    QList<MediaID> rows = selectedRows(selection, list);
    if (rows.isEmpty())
        return std::nullopt;
    return PlayRequest{std::move(rows), PlayMode::append()};
}

} // namespace MusicBackendKit
