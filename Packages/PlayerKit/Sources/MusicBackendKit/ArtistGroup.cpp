/*
 * Collects the ids of a group's members, in the order the members were added to the group.
 */
#include "MusicBackendKit/ArtistGroup.h"

namespace MusicBackendKit {

QList<MediaID> ArtistGroup::memberIDs() const
{
    QList<MediaID> ids;
    ids.reserve(members.size());
    for (const LibraryArtist& member : members)
        ids.append(member.id);
    return ids;
}

} // namespace MusicBackendKit
