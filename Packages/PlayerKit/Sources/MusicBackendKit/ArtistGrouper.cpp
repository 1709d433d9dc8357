/*
 * Builds artist groups step by step. Each call to add keys every new artist by its cleaned name.
 * The artist then joins the matching group, or a new group is opened for it. Its id is recorded so
 * that a repeat is ignored. Three containers move together: the list of groups, an index from key
 * to position, and the set of ids already seen.
 */
#include "MusicBackendKit/ArtistGrouper.h"

#include "MusicBackendKit/ArtistName.h"

namespace MusicBackendKit {

QSet<QString> ArtistGrouper::add(const QList<LibraryArtist>& artists)
{
    QSet<QString> touched;
    for (const LibraryArtist& artist : artists) {
        // This check runs before keying, so a repeat inside the same list is also skipped and is
        // reported in no group.
        if (seen_.contains(artist.id))
            continue;
        seen_.insert(artist.id);
        QString groupID = ArtistName::key(artist.name);
        if (groupID.isEmpty())
            groupID = ArtistGroup::unknownID();
        const auto found = indexByID_.constFind(groupID);
        if (found != indexByID_.constEnd()) {
            // Positions in the index stay valid because groups are only ever appended, and
            // removeAll clears all three containers together.
            ArtistGroup& existing = groups_[*found];
            existing.members.append(artist);
            if (!existing.artwork)
                existing.artwork = artist.artwork;
        } else {
            indexByID_.insert(groupID, groups_.size());
            groups_.append(ArtistGroup(groupID, ArtistName::display(artist.name), artist.sortName,
                                       {artist}, artist.artwork));
        }
        touched.insert(groupID);
    }
    return touched;
}

std::optional<ArtistGroup> ArtistGrouper::group(const MediaID& containing) const
{
    // This is a linear scan over every member of every group, and it returns a copy of the group.
    for (const ArtistGroup& group : groups_)
        for (const LibraryArtist& member : group.members)
            if (member.id == containing)
                return group;
    return std::nullopt;
}

void ArtistGrouper::removeAll()
{
    groups_.clear();
    indexByID_.clear();
    seen_.clear();
}

QList<ArtistGroup> ArtistGrouper::group(const QList<LibraryArtist>& artists)
{
    ArtistGrouper grouper;
    grouper.add(artists);
    return grouper.groups_;
}

} // namespace MusicBackendKit
