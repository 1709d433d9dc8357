/*
 * Turns library-related server events into MusicBackendKit changes. classify filters by the fixed
 * name set and answers "media_item_played" without an item. Other events resolve an item URI
 * through uri() and build a MediaID from it. Each event name then emits playlist and favorite
 * changes in a fixed order: the playlist change first, then the favorite change.
 */
#include "MusicAssistantKit/Backend/MALibraryChanges.h"

#include "MusicAssistantKit/Backend/MAMapping.h"

namespace MusicAssistantKit {

using MusicBackendKit::LibraryChange;
using MusicBackendKit::MediaID;

const QSet<QString>& MALibraryChanges::eventNames()
{
    static const QSet<QString> names{
        QStringLiteral("media_item_added"),  QStringLiteral("media_item_updated"), QStringLiteral("media_item_deleted"),
        QStringLiteral("media_item_played"), QStringLiteral("favorite_updated"),
    };
    return names;
}

std::optional<MAURI> MALibraryChanges::uri(const MAServerEvent& event)
{
    if (event.objectID) {
        // An object id that does not parse falls through to the data's "uri" instead of giving up.
        if (std::optional<MAURI> parsed = MAURI::parse(*event.objectID))
            return parsed;
    }
    if (const MAJSON* field = event.data.find(u"uri")) {
        // A "uri" string that fails to parse returns none; a non-string "uri" falls through to
        // none.
        if (const QString* text = field->stringData())
            return MAURI::parse(*text);
    }
    return std::nullopt;
}

QList<LibraryChange> MALibraryChanges::classify(const MAServerEvent& event)
{
    if (!eventNames().contains(event.event))
        return {};
    // Checked before the URI is resolved, so a played event with no readable item still counts.
    if (event.event == u"media_item_played")
        return {LibraryChange::played()};
    const std::optional<MAURI> item = uri(event);
    if (!item)
        return {};
    const MediaID id(MAMapping::mediaKind(item->mediaType), item->string());
    std::optional<bool> favorite;
    // Stays absent when the key is missing; otherwise it takes whatever boolValue() yields.
    if (const MAJSON* field = event.data.find(u"favorite"))
        favorite = field->boolValue();
    const bool isPlaylist = item->mediaType == MAMediaKind::playlist;

    QList<LibraryChange> changes;
    if (event.event == u"favorite_updated") {
        changes.append(LibraryChange::favoriteChanged(id, favorite));
    } else if (event.event == u"media_item_added") {
        if (isPlaylist)
            changes.append(LibraryChange::playlistAdded(id));
        // Only an explicit true adds a favorite change on add; an absent or false flag adds
        // nothing.
        if (favorite == true)
            changes.append(LibraryChange::favoriteChanged(id, true));
    } else if (event.event == u"media_item_updated") {
        if (isPlaylist)
            changes.append(LibraryChange::playlistUpdated(id));
        // On update, a present false flag is reported too, unlike on add.
        if (favorite)
            changes.append(LibraryChange::favoriteChanged(id, favorite));
    } else if (event.event == u"media_item_deleted") {
        // Deleting a non-playlist item gives an empty list.
        if (isPlaylist)
            changes.append(LibraryChange::playlistDeleted(id));
    }
    return changes;
}

} // namespace MusicAssistantKit
