// Which library changes one server event announces: the five library event names, the item URI
// an event is about, and the contract's changes in the order the library browser applies them.
// Pure and stateless; nothing fails, anything it cannot read gives no change.
#pragma once

#include "MusicAssistantKit/MAURI.h"
#include "MusicAssistantKit/Models/MAServerEvent.h"

#include "MusicBackendKit/LibraryChange.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MALibraryChanges {
public:
    MALibraryChanges() = delete;

    // "media_item_added", "media_item_updated", "media_item_deleted", "media_item_played",
    // "favorite_updated".
    static const QSet<QString>& eventNames();

    // The event's object id when it parses as an item URI, else its data's "uri" string when
    // that parses, else none.
    static std::optional<MAURI> uri(const MAServerEvent& event);

    // "media_item_played" → played, whatever it carries. The other four need a URI:
    //   favorite_updated    favoriteChanged(id, flag), the flag absent too
    //   media_item_added    playlistAdded for a playlist; then favoriteChanged(id, true) when
    //                       the flag is true
    //   media_item_updated  playlistUpdated for a playlist; then favoriteChanged(id, flag) when
    //                       the flag is present
    //   media_item_deleted  playlistDeleted for a playlist, nothing else
    // The flag is the data's "favorite" when it is a JSON boolean. The id has the URI's kind and
    // MAURI::string() as raw value.
    static QList<MusicBackendKit::LibraryChange> classify(const MAServerEvent& event);
};

} // namespace MusicAssistantKit
