/*
 * Holds a playlist's tracks as a flat list model and reports each new track list as the smallest
 * change it can. setTracks compares track id sequences. Identical ids give only dataChanged over
 * the differing range. Ids that match an expected removal or move, replayed on the current ids,
 * are replayed as row removals or a row move and then the values are refreshed. Anything else is a
 * model reset.
 */
#include "PlaylistTrackRows.h"

#include "TrackRow.h"

#include <algorithm>

namespace Tavlen {

using MusicBackendKit::LibraryTrack;
using MusicBackendKit::MediaID;

namespace {

QList<MediaID> playlistTrackRowsIDs(const QList<LibraryTrack>& tracks)
{
    QList<MediaID> ids;
    ids.reserve(tracks.size());
    for (const LibraryTrack& track : tracks)
        ids << track.id;
    return ids;
}

} // namespace

PlaylistTrackRows::Edit PlaylistTrackRows::Edit::removal(QList<int> rows)
{
    // Sorting and removing duplicates lets applied() and applyRemoval() rely on ascending, unique
    // rows; for example {5, 2, 5} becomes {2, 5}.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    Edit edit;
    edit.kind = Kind::removal;
    edit.rows = std::move(rows);
    return edit;
}

PlaylistTrackRows::Edit PlaylistTrackRows::Edit::move(int from, int to)
{
    Edit edit;
    edit.kind = Kind::move;
    edit.from = from;
    edit.to = to;
    return edit;
}

PlaylistTrackRows::PlaylistTrackRows(PlayerModel& player, QObject* parent)
    : QAbstractListModel(parent), player_(player)
{
}

PlaylistTrackRows::Change PlaylistTrackRows::setTracks(QList<LibraryTrack> tracks, const std::optional<Edit>& expected)
{
    const QList<MediaID> ids = playlistTrackRowsIDs(tracks);
    if (ids == playlistTrackRowsIDs(tracks_)) {
        reportChangedValues(tracks);
        return Change::none;
    }
    if (expected) {
        // The expected edit counts only if replaying it on the current ids gives exactly the new
        // ids; otherwise the list is reset.
        const auto edited = applied(*expected);
        if (edited && *edited == ids) {
            if (expected->kind == Edit::Kind::removal)
                applyRemoval(expected->rows);
            else
                applyMove(expected->from, expected->to);
            // After the structural signals, tracks_ has the new ids, so this copies in the new
            // values and reports any that differ.
            reportChangedValues(tracks);
            return Change::edited;
        }
    }
    beginResetModel();
    tracks_ = std::move(tracks);
    endResetModel();
    return Change::reset;
}

std::optional<QList<MediaID>> PlaylistTrackRows::applied(const Edit& edit) const
{
    QList<MediaID> ids = playlistTrackRowsIDs(tracks_);
    const int count = int(ids.size());
    if (edit.kind == Edit::Kind::removal) {
        // Because the rows are sorted, checking the first and last checks them all; an empty
        // removal is refused.
        if (edit.rows.isEmpty() || edit.rows.constFirst() < 0 || edit.rows.constLast() >= count)
            return std::nullopt;
        // Removing from the highest row first keeps lower indexes valid: [a,b,c,d] with rows {1,3}
        // becomes [a,b,c], then [a,c].
        for (auto row = edit.rows.crbegin(); row != edit.rows.crend(); ++row)
            ids.removeAt(*row);
        return ids;
    }
    // A move onto itself is refused, since it could not explain a changed id list.
    if (edit.from < 0 || edit.from >= count || edit.to < 0 || edit.to >= count || edit.from == edit.to)
        return std::nullopt;
    ids.move(edit.from, edit.to);
    return ids;
}

void PlaylistTrackRows::applyRemoval(const QList<int>& rows)
{
    // Contiguous blocks, last first, so the earlier rows keep their numbers.
    qsizetype at = rows.size() - 1;
    while (at >= 0) {
        const int last = rows.at(at);
        int first = last;
        while (at > 0 && rows.at(at - 1) == first - 1) {
            --at;
            --first;
        }
        --at;
        beginRemoveRows({}, first, last);
        tracks_.remove(first, last - first + 1);
        endRemoveRows();
    }
}

void PlaylistTrackRows::applyMove(int from, int to)
{
    // Qt names the gap before which the row goes, counted before it leaves.
    const int gap = to > from ? to + 1 : to;
    beginMoveRows({}, from, from, {}, gap);
    tracks_.move(from, to);
    endMoveRows();
}

void PlaylistTrackRows::reportChangedValues(const QList<LibraryTrack>& tracks)
{
    int first = -1;
    int last = -1;
    // Called only when the ids already match, so both lists have the same length here.
    for (int row = 0; row < int(tracks.size()) && row < int(tracks_.size()); ++row) {
        if (tracks.at(row) != tracks_.at(row)) {
            if (first < 0)
                first = row;
            last = row;
        }
    }
    // The new values are stored even when no row differs.
    tracks_ = tracks;
    // One signal spans the first to the last differing row, unchanged rows between them included;
    // rows 2 and 7 differing gives 2..7.
    if (first >= 0)
        Q_EMIT dataChanged(index(first, 0), index(last, 0));
}

int PlaylistTrackRows::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : int(tracks_.size());
}

QVariant PlaylistTrackRows::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LibraryTrack& track = tracks_.at(index.row());
    // The track id role is answered here; every other role goes to the shared TrackRow data.
    if (role == TrackIDRole)
        return track.id.description();
    return TrackRow::data(player_, track, std::nullopt, role);
}

Qt::ItemFlags PlaylistTrackRows::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Items can be dragged but do not accept drops themselves.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

} // namespace Tavlen
