// Playlist management over the browser model's playlists list (the same list object): create,
// rename, delete, import, export, add to a playlist, and the recent targets of the Add to
// Playlist menu.
//
// This is the model's outline: it keeps the list and the back reference to its browser model.
//
// Threads: the main thread only.
#pragma once

#include "LibraryBrowser/PagedList.h"
#include "MusicBackendKit/LibraryPlaylist.h"
#include "MusicBackendKit/MusicBackend.h"

#include <QObject>

#include <memory>

namespace Support {
class Defaults;
}

namespace LibraryBrowser {

class LibraryBrowserModel;

class PlaylistsModel final : public QObject {
    Q_OBJECT

public:
    // `defaults` outlives the model.
    PlaylistsModel(std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                   std::shared_ptr<PagedList<MusicBackendKit::LibraryPlaylist>> playlists,
                   Support::Defaults& defaults);

    // The browser model that owns this one, held weakly.
    void setBrowser(std::weak_ptr<LibraryBrowserModel> browser);

    const std::shared_ptr<PagedList<MusicBackendKit::LibraryPlaylist>>& playlists() const
    {
        return playlists_;
    }

private:
    std::shared_ptr<MusicBackendKit::MusicBackend> backend_;
    std::shared_ptr<PagedList<MusicBackendKit::LibraryPlaylist>> playlists_;
    Support::Defaults& defaults_;
    std::weak_ptr<LibraryBrowserModel> browser_;
};

} // namespace LibraryBrowser
