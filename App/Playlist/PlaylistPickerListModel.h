// The item model of the load-playlist picker's tree: one header row per group (its title, not
// selectable) with the group's playlists beneath it (each its name). Names and titles are data,
// shown as plain text by the view's delegate. Reset as a whole on every change of the groups.
#pragma once

#include "MusicBackendKit/LibraryPlaylist.h"

#include <QAbstractItemModel>
#include <QList>
#include <QString>

#include <optional>

namespace Tavlen {

class PlaylistPickerListModel : public QAbstractItemModel {
    Q_OBJECT

public:
    struct Group {
        QString title;
        QList<MusicBackendKit::LibraryPlaylist> playlists;

        friend bool operator==(const Group&, const Group&) = default;
    };

    // The picker's grouping of the matching playlists, in the order shown.
    static QList<Group> groupsOf(const QList<MusicBackendKit::LibraryPlaylist>& playlists);

    explicit PlaylistPickerListModel(QObject* parent = nullptr);

    const QList<Group>& groups() const { return groups_; }
    void setGroups(QList<Group> groups);

    // The playlist of a row, none for a header or an invalid index.
    std::optional<MusicBackendKit::LibraryPlaylist> playlist(const QModelIndex& index) const;
    // The row of the first playlist with this id, or an invalid index.
    QModelIndex indexOf(const MusicBackendKit::MediaID& id) const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Internal id of a header row; a playlist row carries its group's index.
    static constexpr quintptr headerID = ~quintptr(0);

    QList<Group> groups_;
};

} // namespace Tavlen
