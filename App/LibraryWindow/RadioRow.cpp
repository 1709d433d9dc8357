/*
 * Maps one radio station to the values LibraryRowDelegate reads for each role, passing any other
 * role to the delegate's shared favourite data.
 */
#include "RadioRow.h"

#include "LibraryRowDelegate.h"

namespace Tavlen::RadioRow {

QVariant data(const PlayerModel& player, const MusicBackendKit::LibraryRadio& radio, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return radio.name;
    case LibraryRowDelegate::ArtworkSideRole:
        return artworkSide;
    case LibraryRowDelegate::ArtworkRefRole:
        // Missing artwork or an unknown favourite state gives an empty QVariant.
        return radio.artwork ? QVariant(radio.artwork->rawValue) : QVariant();
    case LibraryRowDelegate::FavoriteIDRole:
        return radio.id.description();
    case LibraryRowDelegate::FavoriteStoredRole:
        return radio.isFavorite ? QVariant(*radio.isFavorite) : QVariant();
    default:
        return LibraryRowDelegate::favoriteData(player, radio.id, radio.isFavorite, role);
    }
}

} // namespace Tavlen::RadioRow
