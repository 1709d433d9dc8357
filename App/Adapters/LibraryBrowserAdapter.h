// The library port over one real LibraryBrowserModel (the active source's): favourite marks set
// at once and kept or rolled back by the source's answer, and the playlists section the player
// model's playlist actions drive. Failures of the export and import go to the log; the callers
// post nothing for an absent answer. Main thread.
#pragma once

#include "Ports/LibraryPort.h"

#include <memory>

namespace LibraryBrowser {
class LibraryBrowserModel;
}

namespace Tavlen {

class LibraryBrowserAdapter final : public LibraryPort {
public:
    explicit LibraryBrowserAdapter(std::shared_ptr<LibraryBrowser::LibraryBrowserModel> model);

    // LibraryPort
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> browserModel() const override { return model_; }
    QCoro::Task<std::optional<QString>> setFavorite(MusicBackendKit::MediaID item, bool favorite) override;
    void loadPlaylistsIfNeeded() override;
    bool showsPlaylists() const override;
    void refresh() override;
    void resetPlaylists() override;
    QCoro::Task<std::optional<QString>> exportM3U(MusicBackendKit::LibraryPlaylist playlist) override;
    QCoro::Task<std::optional<MusicBackendKit::LibraryPlaylist>> importM3U(QString text) override;

private:
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> model_;
};

} // namespace Tavlen
