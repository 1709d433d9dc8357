// Merges library artists into groups, one per name key, in the order each group's first member
// arrived. A value: copying a grouper copies its groups. The library browser keeps one in step
// with its paged artist list (removeAll, then add page by page).
#pragma once

#include "MusicBackendKit/ArtistGroup.h"
#include "MusicBackendKit/LibraryArtist.h"
#include "MusicBackendKit/MediaID.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace MusicBackendKit {

class ArtistGrouper {
public:
    const QList<ArtistGroup>& groups() const { return groups_; }

    // Adds each artist not offered before to the group of its key (made when new); returns the
    // ids of the groups that received an artist in this call. An id offered before joins nothing.
    QSet<QString> add(const QList<LibraryArtist>& artists);

    // The group with a member of that id.
    std::optional<ArtistGroup> group(const MediaID& containing) const;

    // Forgets every group and every artist id seen.
    void removeAll();

    // The groups of a fresh grouper after one add of `artists`.
    static QList<ArtistGroup> group(const QList<LibraryArtist>& artists);

private:
    QList<ArtistGroup> groups_;
    QHash<QString, qsizetype> indexByID_;
    QSet<MediaID> seen_;
};

} // namespace MusicBackendKit
