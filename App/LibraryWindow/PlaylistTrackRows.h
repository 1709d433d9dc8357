// The rows of an open playlist's track list (TrackRow's roles, no album artist), one row per entry
// of the playlist in order; a playlist may hold a track more than once, so rows are positions.
//
// The rows only ever take what the playlist editor shows. When the caller names the edit it just
// asked for (a removal of given rows, or a move of one row) and the new rows are the old ones with
// that edit applied (compared by id), the model reports exactly that change (row removals or one
// row move), so the view keeps its selection and scroll position; rows whose values changed
// otherwise (renumbered positions, hearts) are reported changed. Any other change resets the
// model.
//
// Main thread.
#pragma once

#include "MusicBackendKit/LibraryTrack.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

namespace Tavlen {

class PlayerModel;

class PlaylistTrackRows final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { TrackIDRole = Qt::UserRole + 1 }; // the track's MediaID description

    // The edit the caller expects the next rows to show.
    struct Edit {
        enum class Kind { removal, move };
        Kind kind = Kind::removal;
        QList<int> rows;    // removal: the removed rows, ascending
        int from = 0;       // move: the row moved ...
        int to = 0;         // ... and its final index

        static Edit removal(QList<int> rows);
        static Edit move(int from, int to);
    };
    // How the rows changed.
    enum class Change { none, edited, reset };

    explicit PlaylistTrackRows(PlayerModel& player, QObject* parent = nullptr);

    const QList<MusicBackendKit::LibraryTrack>& tracks() const { return tracks_; }
    // Takes the new rows; `expected` is the edit just asked for, if any.
    Change setTracks(QList<MusicBackendKit::LibraryTrack> tracks, const std::optional<Edit>& expected = std::nullopt);

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // The old rows with the edit applied, as ids; none when the edit does not fit the rows.
    std::optional<QList<MusicBackendKit::MediaID>> applied(const Edit& edit) const;
    void applyRemoval(const QList<int>& rows);
    void applyMove(int from, int to);
    void reportChangedValues(const QList<MusicBackendKit::LibraryTrack>& tracks);

    PlayerModel& player_;
    QList<MusicBackendKit::LibraryTrack> tracks_;
};

} // namespace Tavlen
