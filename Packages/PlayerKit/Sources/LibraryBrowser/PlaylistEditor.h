// Edits of the playlist whose tracks the library window shows: optimistic rows, removals and
// moves sent to the source, a re-read after a removal. The browser model opens it on a
// playlist's rows when they have loaded and closes it when the selection moves on; onRows
// mirrors its rows into the browser model's track list.
//
// This is the editor's outline: open() and close() keep and clear the playlist and its rows.
//
// Threads: the main thread only.
#pragma once

#include "MusicBackendKit/LibraryPlaylist.h"
#include "MusicBackendKit/LibraryTrack.h"
#include "MusicBackendKit/MediaID.h"
#include "MusicBackendKit/MusicBackend.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Support {
class Sleeper;
}

namespace LibraryBrowser {

class PlaylistEditor final : public QObject {
    Q_OBJECT

public:
    // `refetchFallback`: how long after a removal the playlist is read again. `sleeper` outlives
    // the editor.
    PlaylistEditor(std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                   std::chrono::milliseconds refetchFallback, Support::Sleeper& sleeper);

    // Told the rows whenever the editor changes them; installed by the browser model.
    std::function<void(const QList<MusicBackendKit::LibraryTrack>&)> onRows;

    const std::optional<MusicBackendKit::LibraryPlaylist>& playlist() const { return playlist_; }
    const QList<MusicBackendKit::LibraryTrack>& rows() const { return rows_; }

    void open(MusicBackendKit::LibraryPlaylist playlist, QList<MusicBackendKit::LibraryTrack> rows);
    void close();
    // The editor holds the playlist with that id.
    bool isOpen(const MusicBackendKit::MediaID& id) const;
    // Reads the playlist again when it is the open one.
    void reloadIfOpen(const MusicBackendKit::MediaID& id);

Q_SIGNALS:
    void playlistChanged();
    void rowsChanged();

private:
    void setRows(QList<MusicBackendKit::LibraryTrack> rows);

    std::shared_ptr<MusicBackendKit::MusicBackend> backend_;
    std::chrono::milliseconds refetchFallback_;
    Support::Sleeper& sleeper_;
    std::optional<MusicBackendKit::LibraryPlaylist> playlist_;
    QList<MusicBackendKit::LibraryTrack> rows_;
};

} // namespace LibraryBrowser
