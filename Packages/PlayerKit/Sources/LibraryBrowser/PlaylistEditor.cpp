#include "LibraryBrowser/PlaylistEditor.h"

namespace LibraryBrowser {

PlaylistEditor::PlaylistEditor(std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                               std::chrono::milliseconds refetchFallback, Support::Sleeper& sleeper)
    : backend_(std::move(backend)), refetchFallback_(refetchFallback), sleeper_(sleeper)
{
}

void PlaylistEditor::open(MusicBackendKit::LibraryPlaylist playlist,
                          QList<MusicBackendKit::LibraryTrack> rows)
{
    if (playlist_ != playlist) {
        playlist_ = std::move(playlist);
        Q_EMIT playlistChanged();
    }
    setRows(std::move(rows));
}

void PlaylistEditor::close()
{
    if (playlist_) {
        playlist_.reset();
        Q_EMIT playlistChanged();
    }
    setRows({});
}

bool PlaylistEditor::isOpen(const MusicBackendKit::MediaID& id) const
{
    return playlist_ && playlist_->id == id;
}

void PlaylistEditor::reloadIfOpen(const MusicBackendKit::MediaID&) {}

void PlaylistEditor::setRows(QList<MusicBackendKit::LibraryTrack> rows)
{
    if (rows_ == rows)
        return;
    rows_ = std::move(rows);
    Q_EMIT rowsChanged();
}

} // namespace LibraryBrowser
