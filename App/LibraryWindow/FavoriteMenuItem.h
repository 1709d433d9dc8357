// The "Favorite" / "Unfavorite" entry of the library window's context menus, for one item or a
// selection: absent when the active library's backend lacks the favourites capability; titled by
// the favourites model's target for the items' effective states; disabled for no items; choosing
// it sets every item to the target through the player model.
//
// Main thread.
#pragma once

#include "Widgets/MenuEntry.h"
#include "MusicBackendKit/MediaID.h"

#include <QHash>

#include <memory>

#include <optional>

namespace LibraryBrowser {
class FavoritesModel;
}

namespace Tavlen {

class PlayerModel;

namespace FavoriteMenuItem {

// The active library's favourites model when its backend has the favourites capability, else null.
std::shared_ptr<LibraryBrowser::FavoritesModel> available(const PlayerModel& player);

// The entry for `items` (id → stored flag), read from the active library now; none without the
// capability.
std::optional<MenuEntry> entry(PlayerModel& player, const QHash<MusicBackendKit::MediaID, std::optional<bool>>& items);

} // namespace FavoriteMenuItem
} // namespace Tavlen
