#include "LibraryBrowser/PlaylistsModel.h"

namespace LibraryBrowser {

PlaylistsModel::PlaylistsModel(std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                               std::shared_ptr<PagedList<MusicBackendKit::LibraryPlaylist>> playlists,
                               Support::Defaults& defaults)
    : backend_(std::move(backend)), playlists_(std::move(playlists)), defaults_(defaults)
{
}

void PlaylistsModel::setBrowser(std::weak_ptr<LibraryBrowserModel> browser)
{
    browser_ = std::move(browser);
}

} // namespace LibraryBrowser
