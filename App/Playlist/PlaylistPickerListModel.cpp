/*
 * Serves a two-level tree to the picker's view: group headers at the top level, and each group's
 * playlists beneath its header. Each index records its level in its internal id: headerID for a
 * header, and the group's position for a playlist row. parent() rebuilds the header index from
 * that id, and the model stores no pointers. groups_ is replaced as a whole, so every stored index
 * is checked against its bounds.
 */
#include "Playlist/PlaylistPickerListModel.h"

#include "LibraryBrowser/PlaylistGrouping.h"
#include "Support/ControlCharacters.h"

#include <QFont>

namespace Tavlen {

using MusicBackendKit::LibraryPlaylist;

QList<PlaylistPickerListModel::Group> PlaylistPickerListModel::groupsOf(const QList<LibraryPlaylist>& playlists)
{
    QList<Group> groups;
    // The grouping's order and titles are kept one to one.
    for (const LibraryBrowser::PlaylistGrouping::Group& group : LibraryBrowser::PlaylistGrouping::groups(playlists))
        groups.append({group.title(), group.playlists});
    return groups;
}

PlaylistPickerListModel::PlaylistPickerListModel(QObject* parent) : QAbstractItemModel(parent) {}

void PlaylistPickerListModel::setGroups(QList<Group> groups)
{
    // A full reset drops the view's expansion and selection, which the sheet restores after each
    // call.
    beginResetModel();
    groups_ = std::move(groups);
    endResetModel();
}

std::optional<LibraryPlaylist> PlaylistPickerListModel::playlist(const QModelIndex& index) const
{
    // Header rows carry no playlist.
    if (!index.isValid() || index.internalId() == headerID)
        return std::nullopt;
    const qsizetype group = qsizetype(index.internalId());
    // The bounds check turns an index that outlived a reset into none instead of an out-of-range
    // read.
    if (group >= groups_.size() || index.row() >= groups_[group].playlists.size())
        return std::nullopt;
    return groups_[group].playlists[index.row()];
}

QModelIndex PlaylistPickerListModel::indexOf(const MusicBackendKit::MediaID& id) const
{
    for (qsizetype g = 0; g < groups_.size(); ++g) {
        const QList<LibraryPlaylist>& playlists = groups_[g].playlists;
        for (qsizetype i = 0; i < playlists.size(); ++i) {
            // The scan is linear and the first match wins; for example, the third playlist of the
            // second group gives row 2 with id 1.
            if (playlists[i].id == id)
                return createIndex(int(i), 0, quintptr(g));
        }
    }
    return {};
}

QModelIndex PlaylistPickerListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < groups_.size() ? createIndex(row, 0, headerID) : QModelIndex();
    // Only headers have children; an index to a playlist row used as a parent yields an invalid
    // index.
    if (parent.internalId() != headerID || parent.row() >= groups_.size())
        return {};
    return row < groups_[parent.row()].playlists.size() ? createIndex(row, 0, quintptr(parent.row()))
                                                        : QModelIndex();
}

QModelIndex PlaylistPickerListModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == headerID)
        return {};
    // The child's id is its group's position, which is also its header's row.
    return createIndex(int(child.internalId()), 0, headerID);
}

int PlaylistPickerListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(groups_.size());
    // Playlist rows and out-of-range headers report no children.
    if (parent.internalId() == headerID && parent.row() < groups_.size())
        return int(groups_[parent.row()].playlists.size());
    return 0;
}

int PlaylistPickerListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant PlaylistPickerListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == headerID) {
        if (index.row() >= groups_.size())
            return {};
        if (role == Qt::DisplayRole)
            return groups_[index.row()].title;
        if (role == Qt::FontRole) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    }
    if (role == Qt::DisplayRole)
        if (const std::optional<LibraryPlaylist> p = playlist(index))
            return Support::shownOnOneLine(p->name);
    return {};
}

Qt::ItemFlags PlaylistPickerListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Headers are enabled but not selectable, so a selection can only land on a playlist row.
    if (index.internalId() == headerID)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace Tavlen
