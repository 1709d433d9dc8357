/*
 * Builds the favourite entry of the context menus from the active library's favourites model.
 * available() looks up the model. entry() reads the effective state of each item, asks the model
 * for the single target value, and binds an action that applies that target later through the
 * player model.
 */
#include "FavoriteMenuItem.h"

#include "LibraryBrowser/FavoritesModel.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "PlayerModel/PlayerModel.h"

#include <QCoreApplication>
#include <QPointer>

namespace Tavlen::FavoriteMenuItem {

std::shared_ptr<LibraryBrowser::FavoritesModel> available(const PlayerModel& player)
{
    const auto browser = player.library();
    // Each of the three checks must pass: a library exists, it has a favourites model, and that
    // model reports the capability.
    if (!browser || !browser->favorites() || !browser->favorites()->isAvailable())
        return nullptr;
    return browser->favorites();
}

std::optional<MenuEntry> entry(PlayerModel& player, const QHash<MusicBackendKit::MediaID, std::optional<bool>>& items)
{
    const auto favorites = available(player);
    if (!favorites)
        return std::nullopt;
    QList<bool> states;
    states.reserve(items.size());
    // Each item's effective state combines its stored flag with the model's own answer.
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        states << favorites->isFavorite(it.key(), it.value());
    const bool target = LibraryBrowser::FavoritesModel::target(states);
    // A target of true means choosing the entry favourites the items, so the title reads
    // "Favorite". A target of false gives "Unfavorite".
    const QString title = target ? QCoreApplication::translate("Tavlen::FavoriteMenuItem", "Favorite")
                                 : QCoreApplication::translate("Tavlen::FavoriteMenuItem", "Unfavorite");
    return MenuEntry::item(
        title,
        [model = QPointer<PlayerModel>(&player), items, target] {
            if (model)
                model->setFavorite(items, target);
        },
        !items.isEmpty());
}

} // namespace Tavlen::FavoriteMenuItem
