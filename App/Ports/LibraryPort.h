// The active library as the player model uses it: favourite marks and its playlists. Main thread.
#pragma once

#include "MusicBackendKit/LibraryPlaylist.h"
#include "MusicBackendKit/MediaID.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace LibraryBrowser {
class LibraryBrowserModel;
}

namespace Tavlen {

class LibraryPort {
public:
    virtual ~LibraryPort() = default;

    // The browser model the library window and the playlist picker show; null where there is none.
    virtual std::shared_ptr<LibraryBrowser::LibraryBrowserModel> browserModel() const = 0;

    // Marks or unmarks the item at once, sends the change to the source and keeps or rolls back
    // the mark; answers the error text of a refusal, or nothing on success. Never throws.
    virtual QCoro::Task<std::optional<QString>> setFavorite(MusicBackendKit::MediaID item, bool favorite) = 0;

    // Playlists
    // Starts loading the playlists list when connected, able and not loaded yet; returns at once.
    virtual void loadPlaylistsIfNeeded() = 0;
    // The playlists section is the one shown.
    virtual bool showsPlaylists() const = 0;
    // Reloads the shown section's lists.
    virtual void refresh() = 0;
    // Empties the playlists list, so it loads afresh when next needed.
    virtual void resetPlaylists() = 0;
    // The playlist as M3U text from the source; none on failure, which the library reports itself.
    virtual QCoro::Task<std::optional<QString>> exportM3U(MusicBackendKit::LibraryPlaylist playlist) = 0;
    // Creates a playlist from M3U text; none on failure, which the library reports itself.
    virtual QCoro::Task<std::optional<MusicBackendKit::LibraryPlaylist>> importM3U(QString text) = 0;
};

} // namespace Tavlen
