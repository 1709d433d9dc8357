#include "LibraryBrowser/FavoritesModel.h"

namespace LibraryBrowser {

FavoritesModel::FavoritesModel(std::shared_ptr<MusicBackendKit::MusicBackend> backend, qint64 pageSize)
    : backend_(std::move(backend)), pageSize_(pageSize)
{
}

void FavoritesModel::sectionAppeared(bool) {}

void FavoritesModel::cancelLists() {}

void FavoritesModel::applyFavorite(std::optional<bool>, const MusicBackendKit::MediaID&) {}

void FavoritesModel::favoritesChanged(const MusicBackendKit::MediaID&, bool) {}

} // namespace LibraryBrowser
