/*
 * Holds a track list and an optional album artist, resets the whole model on each setTracks, and
 * answers every role through TrackRow::data except TrackIDRole, which it answers itself.
 */
#include "TrackRowsModel.h"

#include "TrackRow.h"

namespace Tavlen {

TrackRowsModel::TrackRowsModel(PlayerModel& player, QObject* parent) : QAbstractListModel(parent), player_(player)
{
}

void TrackRowsModel::setTracks(QList<MusicBackendKit::LibraryTrack> tracks, std::optional<QString> albumArtist)
{
    beginResetModel();
    tracks_ = std::move(tracks);
    albumArtist_ = std::move(albumArtist);
    endResetModel();
}

int TrackRowsModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so only the invalid root parent has rows.
    return parent.isValid() ? 0 : int(tracks_.size());
}

QVariant TrackRowsModel::data(const QModelIndex& index, int role) const
{
    // Out-of-range rows and child indices are rejected before tracks_.at is reached.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto& track = tracks_.at(index.row());
    if (role == TrackIDRole)
        return track.id.description();
    return TrackRow::data(player_, track, albumArtist_, role);
}

Qt::ItemFlags TrackRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid row can be selected and dragged.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

} // namespace Tavlen
