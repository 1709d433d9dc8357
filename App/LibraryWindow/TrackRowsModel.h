// A list model of loaded tracks, one row per track in the given order (TrackRow's roles), for
// the track list and the lists that show a whole track array at once. setTracks() resets it.
//
// Main thread.
#pragma once

#include "MusicBackendKit/LibraryTrack.h"

#include <QAbstractListModel>

#include <optional>

namespace Tavlen {

class PlayerModel;

class TrackRowsModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { TrackIDRole = Qt::UserRole + 1 }; // the track's MediaID description

    explicit TrackRowsModel(PlayerModel& player, QObject* parent = nullptr);

    void setTracks(QList<MusicBackendKit::LibraryTrack> tracks, std::optional<QString> albumArtist);
    const QList<MusicBackendKit::LibraryTrack>& tracks() const { return tracks_; }

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    PlayerModel& player_;
    QList<MusicBackendKit::LibraryTrack> tracks_;
    std::optional<QString> albumArtist_;
};

} // namespace Tavlen
