// Edits of the playlist whose tracks the library window shows: removing tracks and moving one
// track. Every edit shows at once (optimistic rows), goes to the source in the background one at
// a time, and is then confirmed by a re-read of the playlist or undone when the source refuses.
// The browser model opens the editor on a playlist's rows when they have loaded and closes it
// when the selection moves on; onRows mirrors every change of the rows into its track list.
//
// States:
//   closed --open(p, rows)--> open, idle                          (open)
//   open, idle --remove / move allowed--> open, pending            (remove, move -> queue)
//   open, pending --source accepts--> open, idle + re-read         (runRemoval / runMove:
//                                     after refetchFallback for a removal, at once for a move)
//   open, pending --source refuses--> open, idle, error, rows back (fail)
//   any --close()--> closed                                        (close)
//
// The edit queue: a FIFO of works run by one worker coroutine, one at a time in the order they
// were made, also across close and reopen; closing cancels no edit. A work holds the editor
// weakly until it starts (a work whose editor is gone is never sent) and strongly while its
// call runs. `generation_` grows with every open, close, queued edit and handled failure; a
// re-read applies only while it is unchanged, no edit is pending, the playlist is still open
// and the re-read was not cancelled (close, reloadIfOpen, a newer schedule).
//
// Ownership: held by std::shared_ptr (the works and re-reads reach it through weak_ptr).
//
// Threads: the main thread only.
#pragma once

#include "MusicBackendKit/LibraryPlaylist.h"
#include "MusicBackendKit/LibraryTrack.h"
#include "MusicBackendKit/MediaID.h"
#include "MusicBackendKit/MusicBackend.h"
#include "Support/ClockTimer.h"
#include "Support/LatestOnly.h"

#include <QCoroTask>
#include <QHashFunctions>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace Support {
class Sleeper;
}

namespace LibraryBrowser {

class PlaylistEditor final : public QObject, public std::enable_shared_from_this<PlaylistEditor> {
    Q_OBJECT

public:
    // The edit in flight.
    struct PendingEdit {
        enum class Kind { removing, moving };
        Kind kind = Kind::moving;
        qint64 count = 0; // removing only: the number of rows

        static PendingEdit removing(qint64 count) { return {Kind::removing, count}; }
        static PendingEdit moving() { return {Kind::moving, 0}; }

        // "Moving…", "Removing 1 track…", "Removing <n> tracks…"
        QString text() const;

        friend bool operator==(const PendingEdit&, const PendingEdit&) = default;
        friend size_t qHash(const PendingEdit& edit, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, static_cast<int>(edit.kind), edit.count);
        }
    };

    // A row given by its index in the rows and the id it should hold there.
    using IndexedID = std::pair<qsizetype, MusicBackendKit::MediaID>;

    // `refetchFallback`: how long after a removal the playlist is read again. `sleeper` outlives
    // the editor.
    PlaylistEditor(std::shared_ptr<MusicBackendKit::MusicBackend> backend,
                   std::chrono::milliseconds refetchFallback, Support::Sleeper& sleeper);
    ~PlaylistEditor() override;

    // Told the rows after every optimistic change, restore and applied re-read; installed by the
    // browser model.
    std::function<void(const QList<MusicBackendKit::LibraryTrack>&)> onRows;

    // Observable -----------------------------------------------------------------------------------

    const std::optional<MusicBackendKit::LibraryPlaylist>& playlist() const { return playlist_; }
    const QList<MusicBackendKit::LibraryTrack>& rows() const { return rows_; }
    const std::optional<PendingEdit>& pending() const { return pending_; }
    const std::optional<QString>& error() const { return error_; }
    bool reorderRefused() const { return reorderRefused_; }

    // Derived (follow playlistChanged, pendingChanged, reorderRefusedChanged) ----------------------

    bool canRemove() const;
    bool canReorder() const;
    // Removing is possible but reordering is not offered, or the source refused it as unsupported.
    bool reorderNeedsNewerServer() const;

    // Opening and closing --------------------------------------------------------------------------

    // Another playlist (or any after a close) clears pending, error, retry and reorderRefused.
    void open(MusicBackendKit::LibraryPlaylist playlist, QList<MusicBackendKit::LibraryTrack> rows);
    void close();
    // The editor holds the playlist with that id.
    bool isOpen(const MusicBackendKit::MediaID& id) const;
    // Reads the playlist again at once when it is the open one; the waiting re-read is dropped.
    void reloadIfOpen(const MusicBackendKit::MediaID& id);

    // Edits: each answers whether an edit was queued --------------------------------------------

    // Removes every row whose id is selected.
    bool remove(const QSet<MusicBackendKit::MediaID>& selected);
    // Removes the given rows: those whose index lies in the rows and holds that id.
    bool remove(const QList<IndexedID>& rows);
    // A list's drag: exactly one source index, dropped before `destination`.
    bool move(const QSet<qsizetype>& fromIndices, qsizetype destination);
    bool moveUp(const MusicBackendKit::MediaID& id);
    bool moveDown(const MusicBackendKit::MediaID& id);

    // The error bar -------------------------------------------------------------------------------

    void dismissError();
    // Repeats the last failed edit against the rows as they are now.
    void retry();

Q_SIGNALS:
    void playlistChanged();
    void rowsChanged();
    void pendingChanged();
    void errorChanged();
    void reorderRefusedChanged();

private:
    using Rows = QList<MusicBackendKit::LibraryTrack>;
    using Work = std::function<QCoro::Task<void>()>;
    // The works waiting for the worker, shared with it so that it outlives nothing it needs.
    struct EditQueue {
        std::deque<Work> works;
        bool running = false;
    };

    bool move(qsizetype source, qsizetype finalIndex);
    bool queueRemoval(const QList<qint64>& positions, qint64 rowCount, std::function<void()> retry);
    void enqueue(Work work);
    static QCoro::Task<void> runQueue(std::shared_ptr<EditQueue> queue);
    static QCoro::Task<void> runRemoval(std::weak_ptr<PlaylistEditor> weak, QList<qint64> positions,
                                        MusicBackendKit::MediaID id, Rows previous, std::function<void()> retry);
    static QCoro::Task<void> runMove(std::weak_ptr<PlaylistEditor> weak, qint64 sourcePosition,
                                     qint64 targetPosition, MusicBackendKit::MediaID id, Rows previous,
                                     std::function<void()> retry);
    void fail(const std::exception_ptr& error, Rows previous, const MusicBackendKit::MediaID& id,
              std::function<void()> retry);
    void scheduleRefetch(const MusicBackendKit::MediaID& id, std::chrono::milliseconds delay);
    void cancelRefetches();
    static QCoro::Task<void> refetch(std::weak_ptr<PlaylistEditor> weak, MusicBackendKit::MediaID id,
                                     Support::LatestOnly::Ticket ticket, bool fromFallback);
    bool hasEditRights(MusicBackendKit::PlaylistEditing right) const;

    void setPlaylist(std::optional<MusicBackendKit::LibraryPlaylist> playlist);
    void setRows(Rows rows);
    void setPending(std::optional<PendingEdit> pending);
    void setError(std::optional<QString> error);
    void setReorderRefused(bool refused);
    void showRows(Rows rows);

    std::shared_ptr<MusicBackendKit::MusicBackend> backend_;
    std::chrono::milliseconds refetchFallback_;
    Support::Sleeper& sleeper_;
    std::optional<MusicBackendKit::LibraryPlaylist> playlist_;
    Rows rows_;
    std::optional<PendingEdit> pending_;
    std::optional<QString> error_;
    bool reorderRefused_ = false;

    std::shared_ptr<EditQueue> queue_;
    qint64 generation_ = 0;
    Support::LatestOnly refetches_;         // the immediate re-read of a library change
    Support::ClockTimer fallbackTimer_;     // the wait before a scheduled re-read
    Support::LatestOnly fallbackRefetches_; // the scheduled re-read itself
    std::function<void()> retryEdit_;
};

} // namespace LibraryBrowser
